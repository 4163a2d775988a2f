#pragma once
// The composer field's text and selection as one value. Offsets are UTF-16
// code units; `base` is where the selection was started, `extent` where the
// caret is. A field that never had a caret has both at -1.

#include <QString>

#include <algorithm>

struct TextRange {
    int start = 0;
    int end = 0;

    bool isEmpty() const { return start >= end; }
    bool operator==(const TextRange&) const = default;
};

struct ComposerTextValue {
    QString text;
    int base = -1;
    int extent = -1;

    static ComposerTextValue caretAt(QString text, int offset) {
        return {std::move(text), offset, offset};
    }
    static ComposerTextValue selected(QString text, int start, int end) {
        return {std::move(text), start, end};
    }
    bool hasSelection() const { return base >= 0 && extent >= 0; }
    bool isCollapsed() const { return base == extent; }
    int start() const { return std::min(base, extent); }
    int end() const { return std::max(base, extent); }

    bool operator==(const ComposerTextValue&) const = default;
};
