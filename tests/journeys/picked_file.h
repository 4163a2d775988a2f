#pragma once
// The desktop's file dialog, answered as the journey says: there is no file
// system to click through under Xvfb. A file or a picture to open is the one
// given; saving and choosing a folder are cancelled.

#include "services/media/media_dialogs.h"

#include <optional>

class PickedFileDialog : public MediaDialogs {
public:
    explicit PickedFileDialog(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> openFile(QString, QStringList) override {
        std::optional<QString> out = m_path;
        co_return out;
    }
    QCoro::Task<std::optional<QString>> openImage(QString) override {
        std::optional<QString> out = m_path;
        co_return out;
    }

private:
    QString m_path;
};
