import QtQuick
import Qt.labs.qmlmodels
import Quillo

// The conversation's rows from the newest end (index 0 at the bottom): the
// typing row, the messages with their day chips and the new-messages
// divider, and the loader row while older history pages in. It reports its
// scrolling to the screen model and scrolls when the model asks.
ListView {
    id: list
    required property ChatScreenModel screen
    property real topInset: 64
    property real lastOffset: 0
    // Set once the list has been laid out for its first frame: from then on
    // an empty extent is real (every row of the page hidden on this device)
    // and must page in older history like a short page does.
    property bool measured: false

    readonly property real offsetFromNewest: currentOffset()
    readonly property real maxOffset: currentMaxOffset()

    objectName: "chatMessageList"
    verticalLayoutDirection: ListView.BottomToTop
    model: screen.list
    topMargin: topInset
    bottomMargin: 8
    boundsBehavior: Flickable.DragAndOvershootBounds
    // Rows that scroll out wait in a pool and are handed the next row of
    // their kind that scrolls in: making and freeing a bubble's items for
    // every row that passed was most of what a scroll cost.
    reuseItems: true
    // Rows beyond the screen's edges are made only once the first frame is
    // out (see markMeasured): made with it, they held it back by about as
    // long again as the rows on screen.
    cacheBuffer: 0

    // The handlers below read these afresh: while a change handler of the
    // content's height runs, the bindings above may still hold the values
    // from before the change.
    function currentOffset() {
        return Math.max(0, (list.originY + list.contentHeight - list.height) - list.contentY);
    }
    // How far the list can scroll from its newest end; not known (infinite)
    // until it has measured rows. While it is set up it has none, and an
    // extent of 0 then would page in older history nobody scrolled to.
    function currentMaxOffset() {
        if (!list.measured && (list.count === 0 || list.contentHeight <= 0))
            return Infinity;
        return Math.max(0, list.contentHeight - list.height + list.topMargin + list.bottomMargin);
    }
    function topIndex() {
        return list.indexAt(list.width / 2, list.contentY + list.topInset + 1);
    }
    function report() {
        const offset = list.currentOffset();
        list.screen.listScrolled(offset, list.currentMaxOffset());
        list.screen.listScrollMoved(offset - list.lastOffset, list.topIndex());
        list.lastOffset = offset;
    }
    function scrollToNewest(animated) {
        settle.stop();
        pin.stop();
        if (!animated) {
            list.positionViewAtBeginning();
            return;
        }
        settle.from = list.contentY;
        settle.to = list.originY + list.contentHeight - list.height;
        settle.start();
    }

    // A drag past the newest message pulls the voice sheet open instead of
    // moving the list (the list stops at its end and reports the overshoot),
    // and a drag back shrinks the pull, while the sheet is closed or pulled.
    readonly property VoiceRecordPullController voicePull: screen.voicePull
    readonly property bool voicePullEnabled: screen.voiceAvailable && !screen.offline
        && (voicePull.phase === VoiceRecordPullController.Closed || voicePull.phase === VoiceRecordPullController.Dragging)
    property real pullOvershoot: 0
    boundsMovement: voicePullEnabled && offsetFromNewest <= 0.5 ? Flickable.StopAtBounds : Flickable.FollowBoundsBehavior
    onVerticalOvershootChanged: {
        // Flickable reports half the finger's travel past its end; the pull
        // follows the finger.
        const over = Math.max(0, list.verticalOvershoot) * 2;
        const delta = over - list.pullOvershoot;
        list.pullOvershoot = over;
        if (!list.voicePullEnabled || !list.dragging || delta === 0)
            return;
        if (delta > 0 || list.voicePull.pull > 0)
            list.voicePull.addPullDelta(delta);
    }
    onDraggingChanged: {
        if (dragging)
            return;
        list.pullOvershoot = 0;
        // Letting go decides at once: open past the threshold, else closed.
        if (list.voicePull.phase === VoiceRecordPullController.Dragging)
            list.voicePull.onDragEnd();
    }
    // The mouse wheel and the touchpad pull the same way at the newest end.
    VoicePullWheel {
        list: list
        controller: list.voicePull
        enabled: list.voicePullEnabled
    }

    // Not while a change of height moves it (its first height included).
    // Rows that change their size (a day's heading, a picture that came in)
    // move the newest end without moving the view, so they count too.
    function noteRest() {
        if (list.height === list.seenHeight || list.seenHeight < 0)
            list.restedAtNewest = list.currentOffset() <= 1;
    }
    onContentYChanged: {
        list.noteRest();
        list.report();
    }
    // A list resting at its newest message stays there when it is made
    // shorter or taller (the voice sheet opening under it once a pull let
    // go, the composer growing). The view keeps its bottom edge in place by
    // itself, but while it stops at its bounds it holds that move to its
    // extent from before the change: it stops short and the newest rows
    // stay hidden under the sheet, and remain so once it closes; a glide of
    // the sheet leaves it a pixel or two off, rounding each step. Its own
    // idea of where it is is then the right place, so asking it to go there
    // does nothing; it is told where it stopped first.
    property real seenHeight: -1
    property bool restedAtNewest: true
    onHeightChanged: {
        const was = list.seenHeight;
        list.seenHeight = list.height;
        const newest = list.originY + list.contentHeight - list.height;
        if (was >= 0 && list.restedAtNewest && !list.dragging && Math.abs(list.contentY - newest) > 0.5) {
            list.contentY = list.contentY;
            list.contentY = newest;
        }
    }
    onContentHeightChanged: {
        list.noteRest();
        list.screen.listScrolled(list.currentOffset(), list.currentMaxOffset());
        if (pin.running)
            repinSoon.restart();
    }
    onOriginYChanged: {
        list.noteRest();
        if (pin.running)
            repinSoon.restart();
    }
    onMovementStarted: pin.stop()
    onMovementEnded: list.screen.listScrollEnded(list.topIndex())
    Component.onCompleted: list.screen.listScrolled(0, list.currentMaxOffset())
    Component.onDestruction: if (list.screen) list.screen.listHidden()

    // afterAnimating comes on this thread once the frame's items are
    // polished (the list laid out); the mark waits one more turn of the loop.
    function markMeasured() {
        if (list.measured)
            return;
        list.measured = true;
        list.cacheBuffer = list.bufferReach;
        fillBuffer.asked = 0;
        fillBuffer.start();
        list.report();
    }

    // How far past the screen's edges rows are kept made.
    readonly property int bufferReach: 600
    // At rest the view makes rows past its edges only on the side it last
    // moved towards, and a list running from the bottom takes any move at
    // rest (its extent growing as rows come) for one towards the newest end,
    // where there is nothing to make: it would stop after a row or two above
    // the screen. A new buffer size has it make rows on both sides again, so
    // until the rows above the screen are made (or the reader scrolls, and
    // the view follows the scroll) each turn asks once more, for a second at
    // most: a list that cannot make them by then (hidden, or a gap between
    // rows at the probe) is left to its own refills rather than asked at
    // every frame for ever.
    function bufferMade() {
        return list.count === 0 || list.itemAtIndex(list.count - 1) !== null
            || list.itemAt(list.width / 2, list.contentY + list.topMargin - list.bufferReach + 40) !== null;
    }
    Timer {
        id: fillBuffer
        property int asked: 0

        interval: 16
        repeat: true
        onTriggered: {
            if (list.moving || list.bufferMade() || ++asked > 60) {
                stop();
                return;
            }
            list.cacheBuffer = list.cacheBuffer === list.bufferReach ? list.bufferReach + 1 : list.bufferReach;
        }
    }
    Connections {
        target: list.Window.window
        enabled: !list.measured
        function onAfterAnimating() {
            measureSoon.start();
        }
    }
    Timer {
        id: measureSoon
        interval: 0
        onTriggered: list.markMeasured()
    }

    NumberAnimation {
        id: settle
        target: list
        property: "contentY"
        duration: 280
        easing.type: Easing.OutCubic
    }
    Connections {
        target: list.screen
        function onScrollToBottomRequested(animated) { list.scrollToNewest(animated); }
        function onRevealRequested(row, messageId) { list.reveal(row, messageId); }
    }

    // A jump: build the row and centre it, then slide there over 260 ms from
    // where the list was (at most a screen away) and tell the screen.
    property string revealing
    property int revealRow: -1
    function reveal(row, messageId) {
        settle.stop();
        jump.stop();
        pin.stop();
        const from = list.contentY;
        list.positionViewAtIndex(row, ListView.Center);
        if (!list.itemAtIndex(row)) {
            list.screen.revealAnswered(messageId, false);
            return;
        }
        list.revealing = messageId;
        list.revealRow = row;
        // The slide covers at most one screen: from far away every frame on
        // the way would build a screenful of rows only to drop it again.
        const to = list.contentY;
        jump.from = Math.max(to - list.height, Math.min(to + list.height, from));
        jump.to = to;
        jump.start();
    }
    NumberAnimation {
        id: jump
        target: list
        property: "contentY"
        duration: 260
        easing.type: Easing.OutCubic
        onFinished: {
            const id = list.revealing;
            list.revealing = "";
            // Rows built on the way change the estimate: settle on the row itself.
            if (id.length > 0)
                list.positionViewAtIndex(list.revealRow, ListView.Center);
            if (id.length > 0) {
                pin.restart();
                list.screen.revealAnswered(id, true);
            }
        }
    }
    // The rows around the revealed one are still being built and measured
    // after the slide; each changes the estimated extent above the row and
    // would carry it out of view. So the row is held centred while it is
    // highlighted, unless the user scrolls.
    Timer {
        id: pin
        interval: 1400
    }
    // Once per round of layout changes, after they are all in.
    Timer {
        id: repinSoon
        interval: 0
        onTriggered: list.repin()
    }
    function repin() {
        if (pin.running && !list.moving && list.revealRow >= 0 && list.revealRow < list.count)
            list.positionViewAtIndex(list.revealRow, ListView.Center);
    }

    // Each kind of row has its own delegate, so a pooled row is only ever
    // handed a row of its own kind.
    delegate: DelegateChooser {
        role: "rowKind"

        DelegateChoice {
            roleValue: ChatListModel.TypingRow

            Item {
                id: typing
                required property var model
                // Nothing runs in the pool (the dots would ask for frames).
                property bool resting: false

                width: ListView.view.width
                height: typingBody.implicitHeight

                function setUp() {
                    typingBody.setSource("qrc:/qt/qml/Quillo/widgets/chat/ChatTypingBubble.qml",
                                         { objectName: "typingRow", animate: typing.model.animate,
                                           continuesGroup: typing.model.continuesGroup });
                }
                Component.onCompleted: typing.setUp()
                ListView.onPooled: {
                    typing.resting = true;
                    typingBody.source = "";
                }
                ListView.onReused: {
                    typing.resting = false;
                    typing.setUp();
                }

                Loader {
                    id: typingBody
                    width: parent.width
                }
                Binding {
                    target: typingBody.item
                    property: "continuesGroup"
                    value: typing.model.continuesGroup
                    when: !typing.resting && typingBody.item !== null
                }
            }
        }

        DelegateChoice {
            roleValue: ChatListModel.LoadingRow

            Item {
                id: loading
                property bool resting: false

                width: ListView.view.width
                height: loadingBody.implicitHeight
                ListView.onPooled: loading.resting = true
                ListView.onReused: loading.resting = false

                Loader {
                    id: loadingBody
                    width: parent.width
                    active: !loading.resting
                    source: "qrc:/qt/qml/Quillo/widgets/chat/ChatLoadingRow.qml"
                }
            }
        }

        DelegateChoice {
            roleValue: ChatListModel.MessageRow

            Item {
                id: row
                required property var model
                required property int index
                readonly property var chatList: ListView.view
                // While the row waits in the pool. The list hands it another
                // message by changing the model's values under it one role at a
                // time; nothing may act on them until it is taken up again.
                property bool resting: false

                width: ListView.view.width
                height: model.hidden ? 0 : message.implicitHeight
                // A pooled row is off screen but still in the item tree: it
                // shows nothing there (to a search of the window's items or
                // to accessibility) of the message it last had.
                visible: !model.hidden && !row.resting

                ListView.onPooled: {
                    row.resting = true;
                    const bubble = bubbleLoader.item as AnimatedMessageBubble;
                    if (bubble)
                        bubble.rest();
                }
                ListView.onReused: {
                    const bubble = bubbleLoader.item as AnimatedMessageBubble;
                    if (bubble)
                        bubble.recycle();
                    row.resting = false;
                }

                // Stacked by hand, not by a Column: a Column measures what loads
                // into it only when the next frame is prepared, so a new row would
                // count as empty until then and the list would build rows far past
                // the screen before its first frame.
                Item {
                    id: message
                    objectName: "messageRow"
                    width: parent.width
                    implicitHeight: dayChip.height + divider.height + bubbleArea.height

                    // The day chip and the divider stand on few rows: the others
                    // make neither, which keeps each scrolled-in row light.
                    // The components resolve `row` through the delegate's context,
                    // which the linter cannot follow into them.
                    // qmllint disable unqualified
                    Loader {
                        id: dayChip
                        width: row.width
                        active: row.model.dayLabel.length > 0
                        visible: active
                        sourceComponent: ChatDateChip {
                            objectName: "dayChip"
                            label: row.model.dayLabel
                        }
                    }
                    Loader {
                        id: divider
                        y: dayChip.height
                        width: row.width
                        active: row.model.dividerAnchor
                        visible: active
                        sourceComponent: AnimatedNewMessagesDivider {
                            objectName: "dividerRow"
                            shown: row.chatList ? row.chatList.screen.dividerVisible : false
                            text: row.chatList ? row.chatList.screen.newMessagesText : ""
                        }
                    }
                    // qmllint enable unqualified
                    // The delegate's `row` resolves through its context at run time,
                    // which the linter cannot follow into the inline component.
                    // qmllint disable unqualified
                    Item {
                        id: bubbleArea
                        readonly property ChatMessageActions actions: row.chatList ? row.chatList.screen.actions : null
                        readonly property bool selecting: actions !== null && actions.selectionMode
                        readonly property bool selected: selecting && actions.selectedIds.indexOf(row.model.messageId) >= 0
                        readonly property real indent: selecting && !row.model.mine ? 36 : 0
                        y: divider.y + divider.height
                        width: row.width
                        height: bubbleLoader.height

                        Rectangle {
                            anchors.fill: parent
                            visible: bubbleArea.selected
                            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
                        }
                        Loader {
                            id: bubbleLoader
                            x: bubbleArea.indent
                            width: row.width - bubbleArea.indent
                            enabled: !bubbleArea.selecting
                            sourceComponent: AnimatedMessageBubble {
                                message: row.model
                                resting: row.resting
                                availableWidth: row.width
                                animateEnter: row.model.animateEnter
                                enterAfterTyping: row.model.enterAfterTyping
                                typingHeight: row.model.typingRowHeight
                                highlighted: row.model.highlighted
                            }
                        }
                        // While selecting, the row takes every press: no menu, long
                        // press or link; a tap toggles it (not for deleted ones).
                        // Made only while selecting.
                        Loader {
                            anchors.fill: parent
                            active: bubbleArea.selecting
                            sourceComponent: Item {
                                MouseArea {
                                    objectName: "selectRow"
                                    anchors.fill: parent
                                    acceptedButtons: Qt.AllButtons
                                    onClicked: if (!row.model.deleted) bubbleArea.actions.toggleSelect(row.model.messageId)
                                }
                                AppIcon {
                                    objectName: "selectCircle"
                                    x: 6
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: !row.model.deleted
                                    name: bubbleArea.selected ? "check_circle_solid" : "radio_button_unchecked"
                                    size: 22
                                    color: bubbleArea.selected ? Theme.primary : Theme.outlineVariant
                                }
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }
}
