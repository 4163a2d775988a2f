#pragma once
// The board as a PNG file: the frame painted by the same code as the screen,
// at one image pixel per logical pixel whatever the display's scaling, with
// its image layers read from the media cache (a layer that cannot be had is
// its pale box, as on screen while it loads), written to the temporary
// folder as "board_export_<ms>.png". Saving copies it where the user chooses.

#include "models/whiteboard_models.h"
#include "widgets/whiteboard/board_painter.h"

#include <QCoro/QCoroTask>
#include <QSizeF>
#include <QString>

#include <optional>
#include <stdexcept>

class ApiClient;
class MediaDialogs;

// Raised when the picture cannot be made or written.
class BoardExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BoardExportInput {
    QSizeF frame;
    BoardViewState state;
    BoardCurrentStroke current;
};

// Throws BoardExportError.
QCoro::Task<QString> exportBoardToPng(ApiClient* api, BoardExportInput input);

// "board" gets ".png"; a name already ending in ".png" (exactly) keeps it.
QString boardSavePath(const QString& chosen);

// The path saved to, or nothing when the user cancelled. Throws
// BoardExportError when the copy fails.
QCoro::Task<std::optional<QString>> saveBoardPngToDevice(MediaDialogs& dialogs, QString file,
                                                         QString title, qint64 nowMs);
