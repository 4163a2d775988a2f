import QtQml

// A message row's values as the bubble's layouts read them (the roles of the
// chat's message list). Every value has a usable empty default, so a layout
// never reads from nothing.
QtObject {
    property string messageId
    property string senderId
    property string type
    property var text: ""
    property bool mine
    property bool pending
    property bool failed
    property bool deleted
    property bool edited
    property var createdAt
    property var bubble: ({})
    property var meta: ({})
    property var reply: ({})
    property var reactionChips: []
    property var content: ({})
    property bool forwarded
    property var imdbPreviews: []
    property var youtubePreviews: []
    property var linkPreviews: []
    property var chat: null

    function takeFrom(row) {
        messageId = row.messageId || "";
        senderId = row.senderId || "";
        type = row.type || "";
        text = row.text;
        mine = !!row.mine;
        pending = !!row.pending;
        failed = !!row.failed;
        deleted = !!row.deleted;
        edited = !!row.edited;
        createdAt = row.createdAt;
        meta = row.meta || {};
        reply = row.reply || {};
        reactionChips = row.reactionChips || [];
        content = row.content || {};
        forwarded = !!row.forwarded;
        imdbPreviews = row.imdbPreviews || [];
        youtubePreviews = row.youtubePreviews || [];
        linkPreviews = row.linkPreviews || [];
        chat = row.chat || null;
        // Last: the layout follows the bubble's kind, and a new layout reads
        // every other value as it loads.
        bubble = row.bubble || {};
    }
}
