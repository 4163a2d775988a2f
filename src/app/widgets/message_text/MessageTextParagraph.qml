pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A MessageParagraph with its emoji slots filled: the paragraph lays the text
// out and reports where each emoji goes. Animated slots get an emoji that
// plays once and rests; still slots (one-line previews) get a thumbnail that
// never plays, so a list of previews runs no animation clock.
Item {
    id: root

    property alias text: paragraph.text
    property alias mode: paragraph.mode
    property alias font: paragraph.font
    property alias color: paragraph.color
    property alias linkColor: paragraph.linkColor
    property alias maxWidth: paragraph.maxWidth
    property alias maxLinkWidth: paragraph.maxLinkWidth
    property alias horizontalAlignment: paragraph.horizontalAlignment
    property alias maxLines: paragraph.maxLines
    property alias trailingReserve: paragraph.trailingReserve
    readonly property alias paragraph: paragraph

    implicitWidth: paragraph.implicitWidth
    implicitHeight: paragraph.implicitHeight

    // A new layout of the same text (another width, alignment or font) keeps
    // the slot keys: the emoji already there only move, so they do not start
    // playing again. Another text brings other keys and new emoji.
    function syncSlots() {
        const all = paragraph.emojiSlots;
        const slots = [];
        stillSlots.clear();
        for (let i = 0; i < all.length; ++i) {
            const s = all[i];
            if (s.animated)
                slots.push(s);
            else
                stillSlots.append({
                    slotX: s.x,
                    slotY: s.y,
                    slotSize: s.size,
                    slotEmojiId: s.emojiId,
                    slotAsset: s.asset,
                    slotStill: s.stillAsset
                });
        }
        let same = slots.length === animatedSlots.count;
        for (let i = 0; same && i < slots.length; ++i)
            same = animatedSlots.get(i).slotKey === slots[i].key;
        if (same) {
            for (let i = 0; i < slots.length; ++i)
                animatedSlots.set(i, {
                    slotX: slots[i].x,
                    slotY: slots[i].y,
                    slotSize: slots[i].size
                });
            return;
        }
        animatedSlots.clear();
        for (const s of slots)
            animatedSlots.append({
                slotX: s.x,
                slotY: s.y,
                slotSize: s.size,
                slotKey: s.key,
                slotEmojiId: s.emojiId,
                slotAsset: s.asset
            });
    }

    Component.onCompleted: syncSlots()

    MessageParagraph {
        id: paragraph
        objectName: root.objectName.length > 0 ? root.objectName + "Paragraph" : ""
        width: implicitWidth
        height: implicitHeight
        onLayoutChanged: root.syncSlots()
    }

    ListModel {
        id: animatedSlots
    }

    ListModel {
        id: stillSlots
    }

    Repeater {
        model: animatedSlots

        OnceLottieEmoji {
            required property real slotX
            required property real slotY
            required property real slotSize
            required property string slotEmojiId
            required property string slotAsset
            objectName: "emojiSlot_" + slotEmojiId
            x: slotX
            y: slotY
            size: slotSize
            animation: slotAsset
        }
    }

    Repeater {
        model: stillSlots

        EmojiDrawerThumb {
            required property real slotX
            required property real slotY
            required property real slotSize
            required property string slotEmojiId
            required property string slotAsset
            required property string slotStill
            objectName: "emojiSlot_" + slotEmojiId
            x: slotX
            y: slotY
            size: slotSize
            animation: slotAsset
            still: slotStill
        }
    }
}
