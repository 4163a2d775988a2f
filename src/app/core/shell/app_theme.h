/*
 * Holds the colours, corner radii, paddings, font names and text sizes as plain members with
 * default values, and exposes them to QML under the name `Theme`. A property reads its member
 * directly, so a value goes from the initialiser to a binding with no getter between them. The
 * properties are CONSTANT: QML cannot write them and hears of no change, so a member altered from
 * C++ after a binding has read it leaves that binding on the old value. A new value needs both a
 * member and a property line, or QML cannot see it.
 */
#pragma once
// The app's one light theme, as QML reads it (`Theme.primary`, `Theme.cardRadius`).
// Built once; it never changes at run time.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

// The family of emoji drawn as text: the text font has monochrome glyphs of
// its own for some (a heart, a thumb) and shapes a skin tone apart from its
// emoji, as a second square.
inline constexpr char kEmojiFontFamily[] = "Noto Color Emoji";

class AppTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    // Colour scheme
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
    // Areas
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor snackAction MEMBER snackAction CONSTANT)
    Q_PROPERTY(QColor dialogShadow MEMBER dialogShadow CONSTANT)
    Q_PROPERTY(QColor dialogTitle MEMBER dialogTitle CONSTANT)
    Q_PROPERTY(QColor dialogContent MEMBER dialogContent CONSTANT)
    Q_PROPERTY(QColor muted MEMBER muted CONSTANT)
    // Brand gradient
    Q_PROPERTY(QColor brandStart MEMBER brandStart CONSTANT)
    Q_PROPERTY(QColor brandMiddle MEMBER brandMiddle CONSTANT)
    Q_PROPERTY(QColor brandEnd MEMBER brandEnd CONSTANT)
    // Shapes and spacing
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int buttonPaddingH MEMBER buttonPaddingH CONSTANT)
    Q_PROPERTY(int buttonPaddingV MEMBER buttonPaddingV CONSTANT)
    Q_PROPERTY(int dialogRadius MEMBER dialogRadius CONSTANT)
    Q_PROPERTY(int snackRadius MEMBER snackRadius CONSTANT)
    Q_PROPERTY(int sheetRadius MEMBER sheetRadius CONSTANT)
    Q_PROPERTY(int tileRadius MEMBER tileRadius CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER fieldRadius CONSTANT)
    // Type
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QString emojiFontFamily MEMBER emojiFontFamily CONSTANT)
    Q_PROPERTY(int headlineSize MEMBER headlineSize CONSTANT)
    Q_PROPERTY(int titleSize MEMBER titleSize CONSTANT)
    Q_PROPERTY(int bodySize MEMBER bodySize CONSTANT)
    Q_PROPERTY(int labelSize MEMBER labelSize CONSTANT)
    Q_PROPERTY(int smallSize MEMBER smallSize CONSTANT)
    Q_PROPERTY(int themeAnimationMs MEMBER themeAnimationMs CONSTANT)

public:
    // The QML engine creates the singleton itself by default construction, so the parent has to
    // keep its default value.
    explicit AppTheme(QObject* parent = nullptr) : QObject(parent) {}

    // Colours given as three numbers are red, green and blue, and fully opaque. The channels of
    // this one are written out again in dialogShadow, so a new primary has to be entered there
    // too.
    QColor primary{0x7C, 0x6F, 0xF0};
    QColor onPrimary{Qt::white};
    QColor primaryContainer{0xE6, 0xDE, 0xFF};
    QColor onPrimaryContainer{0x21, 0x00, 0x5E};
    QColor secondary{0x5C, 0xCB, 0xB4};
    QColor tertiary{0xF3, 0x8F, 0xB6};
    QColor error{0xBA, 0x1A, 0x1A};
    QColor surface{Qt::white};
    QColor onSurface{0x1C, 0x1B, 0x20};
    QColor onSurfaceVariant{0x48, 0x45, 0x4E};
    QColor outline{0x79, 0x75, 0x7F};
    QColor outlineVariant{0xCA, 0xC4, 0xD0};
    QColor surfaceContainerLowest{Qt::white};
    // From here to surfaceContainerHighest each step is a little darker than the one before (red
    // goes F7, F3, EE, EA). Keep that order when changing one, or stacked surfaces lose their
    // ranking.
    QColor surfaceContainerLow{0xF7, 0xF5, 0xFF};
    QColor surfaceContainer{0xF3, 0xF1, 0xFB};
    QColor surfaceContainerHigh{0xEE, 0xEB, 0xF8};
    QColor surfaceContainerHighest{0xEA, 0xE7, 0xF5};
    QColor pageBackground{0xFB, 0xFA, 0xFF};
    // The same value as pageBackground, so the bar blends into the page. The two are separate
    // literals and have to be changed together to stay equal.
    QColor appBarBackground{0xFB, 0xFA, 0xFF};
    QColor appBarForeground{0x1A, 0x14, 0x30};
    QColor cardColor{Qt::white};
    QColor divider{0xED, 0xEA, 0xF6};
    QColor dark{0x2A, 0x24, 0x40};
    // Equal to secondary, but as a copy: changing secondary does not change this.
    QColor snackAction{0x5C, 0xCB, 0xB4};
    // The primary colour at 22% opacity, an alpha of about 56 out of 255. fromRgbF takes channels
    // from 0 to 1, hence the divisions by 255.0; with whole-number division 0x7C / 255 would be 0
    // and the shadow black.
    QColor dialogShadow{QColor::fromRgbF(0x7C / 255.0, 0x6F / 255.0, 0xF0 / 255.0, 0.22)};
    QColor dialogTitle{0x1A, 0x14, 0x30};
    QColor dialogContent{0x4A, 0x44, 0x58};
    QColor muted{0x8A, 0x84, 0x99};
    QColor brandStart{0x5F, 0xA8, 0xF5};
    QColor brandMiddle{0x8B, 0x7C, 0xF8};
    QColor brandEnd{0xC7, 0x7A, 0xE8};
    int cardRadius = 20;
    int buttonRadius = 16;
    int buttonPaddingH = 22;
    int buttonPaddingV = 14;
    int dialogRadius = 28;
    int snackRadius = 16;
    int sheetRadius = 28;
    int tileRadius = 16;
    int fieldRadius = 14;
    QString fontFamily = QStringLiteral("Noto Sans");
    // Taken from the constant at the top, so C++ code that uses kEmojiFontFamily and QML name the
    // same family. fromLatin1 is enough as the name is plain ASCII.
    QString emojiFontFamily = QString::fromLatin1(kEmojiFontFamily);
    // The text sizes run from largest to smallest: 32, 18, 15, 14, 12. Body and label are only one
    // apart, so raising label by two would already put it above body.
    int headlineSize = 32;
    int titleSize = 18;
    int bodySize = 15;
    int labelSize = 14;
    int smallSize = 12;
    int themeAnimationMs = 200;
};
