#pragma once
// The board screen's logic: turns the pointer on the canvas into strokes
// (the local preview, a live copy to the others at most every 50 ms, the
// committed stroke at the end), keeps the tool, colour and width, joins the
// board after the first frame and on every return to the foreground, and
// leaves when the screen goes. Every change of the board comes back from the
// server through the shared notifier.

#include "core/base/providers.h"
#include "models/whiteboard_models.h"
#include "widgets/whiteboard/board_canvas.h"
#include "widgets/whiteboard/board_painter.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantList>

#include <functional>
#include <optional>

class WhiteboardNotifier;

class BoardScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator or the home's panel")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY boardChanged)
    Q_PROPERTY(QString syncError READ syncError NOTIFY boardChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY boardChanged)
    Q_PROPERTY(bool archiveAvailable READ archiveAvailable NOTIFY boardChanged)
    // {id, source, x, y, width, height, rotation} per image layer, in frame pixels.
    Q_PROPERTY(QVariantList images READ images NOTIFY layoutChanged)
    Q_PROPERTY(QRectF frame READ frame NOTIFY layoutChanged)
    Q_PROPERTY(bool exceedsReference READ exceedsReference NOTIFY layoutChanged)
    Q_PROPERTY(QString referenceLabel READ referenceLabel NOTIFY layoutChanged)
    // 0 pen, 1 eraser.
    Q_PROPERTY(int tool READ tool WRITE setTool NOTIFY toolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY toolChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY toolChanged)
    Q_PROPERTY(QVariantList swatches READ swatches CONSTANT)

public:
    static constexpr qint64 kLiveEmitMs = 50;
    static constexpr double kMinWidth = 2;
    static constexpr double kMaxWidth = 24;
    // Kept above the frame for its reference label when the window is larger.
    static constexpr double kLabelRoom = 26;

    explicit BoardScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    ~BoardScreenModel() override;

    QVariantMap texts() const;
    bool loading() const;
    QString syncError() const;
    bool canUndo() const;
    bool archiveAvailable() const;
    QVariantList images() const;
    QRectF frame() const { return m_layout.frame; }
    bool exceedsReference() const { return m_layout.screenExceedsReference; }
    QString referenceLabel() const;
    int tool() const { return m_tool == BoardTool::eraser ? 1 : 0; }
    void setTool(int tool);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal strokeWidth() const { return m_width; }
    void setStrokeWidth(qreal width);
    QVariantList swatches() const;

    // The colour and width a stroke leaves the screen with: white and twice
    // the width for the eraser.
    QColor effectiveColor() const;
    double effectiveWidth() const;
    const QVector<BoardPoint>& currentPoints() const { return m_points; }

    // The room the board area gives, and the window's logical size.
    Q_INVOKABLE void setArea(qreal width, qreal height, qreal windowWidth, qreal windowHeight);
    Q_INVOKABLE void attachCanvas(BoardCanvas* canvas);
    // Joins once the window has shown its first frame with the screen in it.
    Q_INVOKABLE void followWindow(QQuickWindow* window);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void clearMine();
    Q_INVOKABLE void blankBoard();
    Q_INVOKABLE void restoreBoard();
    Q_INVOKABLE void clearAll();
    // Paints the board into a PNG and offers to save it.
    Q_INVOKABLE void exportPng();
    // Paints the board into a PNG and opens the chat picker for it.
    Q_INVOKABLE void shareToChat();
    // Picks an image, places it, uploads it and adds it as a layer.
    Q_INVOKABLE void addImage();

    // Pointer positions from the frame's top-left corner.
    void strokeStart(QPointF position);
    void strokeMove(QPointF position);
    void strokeEnd();

    void refreshBoard();

signals:
    // The export's file, written (tests follow it); empty when it failed.
    void exported(const QString& path);
    void textsChanged();
    void boardChanged();
    void layoutChanged();
    void toolChanged();

private:
    QString myId() const;
    void relayout();
    void pushToCanvas();
    void maybeEmitLive();
    void runCommand(QCoro::Task<void> task);
    void saveExported(const QString& path);
    // Captures the board; `then` gets the file. A failure ends in a toast.
    void capture(std::function<void(const QString&)> then);

    ProviderContainer& m_container;
    WhiteboardNotifier& m_whiteboard;
    QPointer<BoardCanvas> m_canvas;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_firstFrame;
    BoardLayout m_layout;
    QSizeF m_area;
    QSizeF m_windowSize;
    // Set while the app is out of view; only coming back from there joins again.
    bool m_awayFromView = false;
    BoardTool m_tool = BoardTool::pen;
    QColor m_color = QColor(0xE5, 0x39, 0x35);
    double m_width = 4;
    QVector<BoardPoint> m_points;
    std::optional<qint64> m_lastLiveEmit;
};
