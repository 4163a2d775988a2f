import QtQuick
import Quillo

// Every preview card kind side by side, others' messages on the left and own
// on the right: a page for looking at them (the screenshot test shows it with
// the outside hosts served by the dev server).
Rectangle {
    id: page

    color: "#f4f2fa"
    width: 660
    height: 1220

    Column {
        id: others
        objectName: "othersColumn"
        x: 16
        y: 16
        width: 300
        spacing: 14

        LinkPreviewCards {
            objectName: "wideWithPicture"
            width: others.width
            messageId: "g-1"
            text: "https://walks.test/pages/full"
            storedPreviews: [{ url: "https://walks.test/pages/full", kind: "link", title: "Lake walk in autumn",
                               description: "Ten photos and a map of the northern shore",
                               imageUrl: "https://walks.test/img/lake.png", siteName: "Walks Weekly" }]
        }
        LinkPreviewCards {
            objectName: "wideBrokenPicture"
            width: others.width
            messageId: "g-2"
            storedPreviews: [{ url: "https://www.walks.test/hours", kind: "link", title: "Opening hours",
                               description: "Mon–Fri 9–17", imageUrl: "http://10.0.0.1/private.png" }]
        }
        LinkPreviewCards {
            objectName: "instagramPortrait"
            width: others.width
            messageId: "g-3"
            storedPreviews: [{ url: "https://www.instagram.com/p/ABC/", kind: "instagram", title: "Kata Example",
                               author: "kata.example", imageUrl: "https://www.instagram.com/img/ig-ABC.png" }]
        }
        ImdbPreviewCards {
            objectName: "filmFull"
            width: others.width
            messageId: "g-4"
            storedPreviews: [{ imdbId: "tt0133093", title: "The Lake Walkers", year: "1999",
                               released: "31 Mar 1999", runtime: "136 min", country: "Hungary",
                               genre: "Drama, Mystery", actors: "Ann Example, Bo Sample",
                               plot: "Two friends walk around a lake every autumn and find that the shore keeps moving.",
                               poster: "https://m.media-amazon.com/images/tt0133093.png", imdbRating: "8.7" }]
        }
    }

    Column {
        id: mine
        objectName: "mineColumn"
        x: 340
        y: 16
        width: 300
        spacing: 14

        LinkPreviewCards {
            objectName: "tiktokPortrait"
            width: mine.width
            isMine: true
            messageId: "g-5"
            storedPreviews: [{ url: "https://www.tiktok.com/@kata/video/1", kind: "tiktok", title: "Dance night",
                               author: "kata", imageUrl: "https://p16.tiktokcdn.test/cover-kata.png" }]
        }
        YoutubePreviewCards {
            objectName: "videoWithCounts"
            width: mine.width
            isMine: true
            messageId: "g-6"
            storedPreviews: [{ videoId: "dQw4w9WgXcQ", title: "Lake walk, the film",
                               thumbnail: "https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg",
                               viewCount: 1234, likeCount: "56" }]
        }
        YoutubePreviewCards {
            objectName: "videoFallback"
            width: mine.width
            isMine: true
            messageId: "g-7"
            text: "https://youtu.be/ZZZZZZZZZZZ"
        }
        ImdbPreviewCards {
            objectName: "filmBare"
            width: mine.width
            isMine: true
            messageId: "g-8"
            storedPreviews: [{ imdbId: "tt7654321", title: "Untitled short", plot: "Nothing else is known about this one, so its plot may take four lines of the card when it is long enough to need them." }]
        }
        ImdbPreviewCards {
            objectName: "filmLoading"
            width: mine.width
            isMine: true
            messageId: "g-9"
            text: "https://www.imdb.com/title/tt1234567/"
        }
    }
}
