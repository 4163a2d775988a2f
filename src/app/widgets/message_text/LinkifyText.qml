import QtQuick
import Quillo

// Text with tappable links and formatting; emoji stay ordinary text (media captions, journal notes).
MessageTextParagraph {
    mode: MessageParagraph.Linkify
}
