import QtQuick
import Quillo

// The deploy warning over the bottom of a chat's messages: an open card for
// 5 s, then a small pill at the bottom right; a tap on the pill opens it
// again. `notices` says where it is heading; this view animates the way.
Item {
    id: root
    required property ChatServerNoticesModel notices
    property Item backdrop: null

    // The shrinking's linear progress (0 open, 1 the pill) and its eased form.
    property real progress: 0
    property bool compacting: true
    readonly property real t: root.compacting ? root.inOutCubic(root.progress) : root.outCubic(root.progress)
    readonly property bool pending: root.notices.deployPending

    function inOutCubic(x) { return x < 0.5 ? 4 * x * x * x : 1 - Math.pow(-2 * x + 2, 3) / 2; }
    function outCubic(x) { return 1 - Math.pow(1 - x, 3); }
    function lerp(a, b) { return a + (b - a) * root.t; }

    objectName: "deployWarningBubble"
    implicitHeight: card.height + root.lerp(10, 34)

    Connections {
        target: root.notices
        function onDeployChanged() {
            const target = root.notices.deployCompact ? 1 : 0;
            if (target === shrink.to && shrink.running) return;
            shrink.stop();
            root.compacting = target === 1;
            shrink.from = root.progress;
            shrink.to = target;
            shrink.duration = 520 * Math.abs(target - root.progress);
            shrink.start();
        }
    }
    NumberAnimation {
        id: shrink
        target: root
        property: "progress"
        to: 0
    }

    DeployCard {
        id: card
        readonly property real leftSpace: root.lerp(20, 0)
        readonly property real rightSpace: root.lerp(20, 14)
        readonly property real room: root.width - leftSpace - rightSpace
        // From the centre (open) to the right edge (the pill).
        x: leftSpace + (room - width) * (0.5 + 0.5 * root.t)
        y: root.height - height - root.lerp(10, 34)
        backdrop: root.backdrop
        maxWidth: Math.min(room, root.lerp(root.width - 40, root.pending ? 132 : 118))
        pending: root.pending
        title: root.notices.deployTitle
        subtitle: root.notices.deploySubtitle
        t: root.t
        onTapped: root.notices.deployTapped(root.progress)
    }
}
