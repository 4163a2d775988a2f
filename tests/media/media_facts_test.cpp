// The media menu's texts and readers: the formatter tables, the EXIF reader
// over pictures tagged by exiftool, ffprobe's description of a real video,
// the video badge labels and the device gallery of a desktop.
#include "core/media/media_facts.h"
#include "core/message_text/bubble_menu.h"
#include "services/media/device_gallery.h"
#include "services/media/ffmpeg_process.h"
#include "services/media/media_metadata_menu.h"
#include "widgets/media/video_thumb_overlay.h"

#include "await_task.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Opt = std::optional<QString>;

// In the loops of this test the text streamed after the check names the failing row by its input.
// A missing input prints as -1, since an empty optional has no value to print.
TEST(MediaFactFormats, SizesLengthsRatesAndDimensions) {
    struct SizeCase {
        std::optional<qint64> bytes;
        Opt text;
    };
    // Units step by 1024, so 1023 is still bytes and 1'073'741'824 (1024 × 1024 × 1024) is the
    // first gigabyte. KB and MB carry one decimal, GB two. Zero, a negative and a missing size
    // give no text, so a menu line is left out rather than reading "0 B".
    for (const SizeCase& c : {SizeCase{1023, "1023 B"},
                              {1024, "1.0 KB"},
                              {1'048'576, "1.0 MB"},
                              {1'073'741'824, "1.00 GB"},
                              {0, std::nullopt},
                              {-5, std::nullopt},
                              {std::nullopt, std::nullopt}})
        EXPECT_EQ(formatMediaFileSize(c.bytes), c.text) << c.bytes.value_or(-1);

    struct LengthCase {
        std::optional<qint64> ms;
        Opt text;
    };
    // Milliseconds round to the nearest second before the split: 59'499 gives 59, while 59'500
    // gives 60 and so carries into "1:00". Hours appear once there is one: 3725 seconds are 3600 +
    // 120 + 5, hence "1:02:05".
    for (const LengthCase& c : {LengthCase{59'499, "0:59"},
                                {59'500, "1:00"},
                                {3'600'000, "1:00:00"},
                                {3'725'000, "1:02:05"},
                                {0, std::nullopt},
                                {std::nullopt, std::nullopt}})
        EXPECT_EQ(formatMediaDuration(c.ms), c.text) << c.ms.value_or(-1);

    struct RateCase {
        std::optional<qint64> bits;
        Opt text;
    };
    // The unit changes at 950'000 bits. One bit less rounds to "950 kbps"; at the limit 0.95
    // prints as 0.9, because the nearest double lies just below 0.95. A positive rate too small to
    // show still gives "0 kbps", unlike a rate of zero, which gives no text.
    for (const RateCase& c : {RateCase{949'999, "950 kbps"},
                              {950'000, "0.9 Mbps"},
                              {1'234'567, "1.2 Mbps"},
                              {8'500'000, "8.5 Mbps"},
                              {499, "0 kbps"},
                              {0, std::nullopt},
                              {std::nullopt, std::nullopt}})
        EXPECT_EQ(formatMediaBitrate(c.bits), c.text) << c.bits.value_or(-1);

    struct DimCase {
        std::optional<qint64> w, h;
        bool grade;
        Opt text;
    };
    // The grade does not depend on which side is longer: 1920 × 1080 and 1080 × 1920 are both Full
    // HD. With the flag off the bare numbers remain. One zero or missing side is enough to drop
    // the whole text.
    for (const DimCase& c : {DimCase{1920, 1080, true, "1920 × 1080 · Full HD"},
                             {1080, 1920, true, "1080 × 1920 · Full HD"},
                             {3840, 2160, true, "3840 × 2160 · 4K"},
                             {640, 480, true, "640 × 480 · SD"},
                             {1920, 1080, false, "1920 × 1080"},
                             {0, 1080, true, std::nullopt},
                             {std::nullopt, 1080, false, std::nullopt}})
        EXPECT_EQ(formatMediaDimensions(c.w, c.h, c.grade), c.text);
}

TEST(MediaFactFormats, ExposureCameraAndDate) {
    struct ExposureCase {
        std::optional<ExifFraction> f, t;
        std::optional<qint64> iso;
        std::optional<ExifFraction> focal;
        Opt text;
    };
    // Each part that is missing is skipped along with its separator. 18/10 prints as 1.8 but 10/1
    // as plain 10; times below a second stay fractions, while 3/2 becomes 1.5s and 2/1 becomes
    // 2.0s. The focal length is rounded to whole millimetres, 474/10 to 47, and an ISO of 0 is
    // dropped.
    const ExposureCase exposures[] = {
        {ExifFraction{18, 10}, ExifFraction{1, 125}, 200, ExifFraction{35, 1},
         "f/1.8 · 1/125s · ISO 200 · 35mm"},
        {ExifFraction{10, 1}, ExifFraction{1, 3}, {}, {}, "f/10 · 1/3s"},
        {ExifFraction{95, 10}, ExifFraction{3, 2}, {}, {}, "f/9.5 · 1.5s"},
        {ExifFraction{11, 1}, ExifFraction{2, 1}, 0, ExifFraction{474, 10}, "f/11 · 2.0s · 47mm"},
        // Zero denominators and zero numerators count as missing.
        {ExifFraction{18, 0}, ExifFraction{0, 100}, {}, ExifFraction{5, 0}, std::nullopt},
        {{}, {}, 3200, {}, "ISO 3200"},
    };
    for (const ExposureCase& c : exposures) {
        ExifFacts exif;
        exif.fNumber = c.f;
        exif.exposureTime = c.t;
        exif.isoSpeed = c.iso;
        exif.focalLength = c.focal;
        EXPECT_EQ(formatExifExposure(exif), c.text);
        // With nothing but exposure fields set, the record counts as useful exactly when there is
        // a text to show, so one expected value serves both checks.
        EXPECT_EQ(exifHasUsefulData(exif), c.text.has_value());
    }

    struct CameraCase {
        Opt make, model, text;
    };
    // The make is left out when the model already begins with it, whatever the case of the
    // letters: "apple" against "Apple iPhone 13". "NIKON CORPORATION" is not the beginning of
    // "NIKON Z 6", so both stay, even though the first word repeats.
    for (const CameraCase& c : {CameraCase{"Canon", "Canon EOS R6", "Canon EOS R6"},
                                {"NIKON CORPORATION", "NIKON Z 6", "NIKON CORPORATION NIKON Z 6"},
                                {"apple", "Apple iPhone 13", "Apple iPhone 13"},
                                {"Google", "Pixel 7", "Google Pixel 7"},
                                {"Fujifilm", std::nullopt, "Fujifilm"},
                                {std::nullopt, "X100V", "X100V"},
                                {std::nullopt, std::nullopt, std::nullopt}}) {
        ExifFacts exif;
        exif.make = c.make;
        exif.model = c.model;
        EXPECT_EQ(formatExifCamera(exif), c.text);
    }

    // The EXIF dates below name no zone. The test passes one explicitly, so the expected clock
    // times do not depend on the machine it runs on.
    const QTimeZone zone("Europe/Budapest");
    struct DateCase {
        Opt original, digitized, plain;
        const char* locale;
        Opt text;
    };
    // The original date comes before the digitized one, and that before the plain one; the first
    // row gives the digitized field another year to show that it is ignored. A text that does not
    // parse as a date is passed through unchanged instead of being lost.
    for (const DateCase& c :
         {DateCase{"2024:06:01 14:30:05", "2020:01:01 00:00:00", {}, "en", "Jun 1, 2024 2:30 PM"},
          {{}, "2024:06:01 14:30:05", {}, "hu", "2024. jún. 1. 14:30"},
          {{}, {}, "2023:12:24 08:05:00", "en", "Dec 24, 2023 8:05 AM"},
          {"not a date", {}, {}, "en", "not a date"},
          {"", {}, {}, "en", std::nullopt},
          {{}, {}, {}, "en", std::nullopt}}) {
        ExifFacts exif;
        exif.dateTimeOriginal = c.original;
        exif.dateTimeDigitized = c.digitized;
        exif.dateTime = c.plain;
        const Opt text = formatExifDate(exif, c.locale, zone);
        // This must be an ASSERT: the comparison below dereferences both optionals, and a
        // formatter that gave a text where none is expected would otherwise lead to reading an
        // empty one.
        ASSERT_EQ(text.has_value(), c.text.has_value()) << c.locale;
        if (text) {
            // Locale data may put a narrow no-break space before AM or PM. Simplifying both sides
            // turns such spaces into plain ones, so the check holds whichever kind the library
            // uses.
            EXPECT_EQ(text->simplified(), c.text->simplified());
        }
    }
}

TEST(VideoBadgeLabels, QualityClassAndLength) {
    struct QualityCase {
        std::optional<qint64> w, h;
        Opt label;
    };
    // The shorter side decides: 1081 × 1900 is already 2K although its longer side is below 1920,
    // and 1080 × 1920 is HD. The badge is stricter than the menu's grade, since 1280 × 720 is SD
    // here but HD in the menu lines further down.
    for (const QualityCase& c : {QualityCase{1920, 1080, "HD"},
                                 {1280, 720, "SD"},
                                 {2560, 1440, "2K"},
                                 {1080, 1920, "HD"},
                                 {1081, 1900, "2K"},
                                 {0, 1080, std::nullopt},
                                 {1920, std::nullopt, std::nullopt}})
        EXPECT_EQ(videoQualityShortLabel(c.w, c.h), c.label);

    struct LengthCase {
        std::optional<qint64> ms;
        Opt label;
    };
    // The badge does not fold minutes into hours: 3725 seconds are 62 × 60 + 5, so "62:05" where
    // the menu's formatter says "1:02:05". A length of 400 ms rounds down to "0:00" but still has
    // a label; a length of exactly 0 has none.
    for (const LengthCase& c : {LengthCase{65'400, "1:05"},
                                {400, "0:00"},
                                {500, "0:01"},
                                {3'725'000, "62:05"},
                                {0, std::nullopt},
                                {std::nullopt, std::nullopt}})
        EXPECT_EQ(formatVideoDurationLabel(c.ms), c.label);

    // The gallery's own formatter takes whole seconds, not milliseconds, and treats zero as a real
    // length, giving "0:00" where the badge formatter gives nothing.
    for (const auto& [seconds, text] : {std::pair<qint64, const char*>{0, "0:00"},
                                        {59, "0:59"},
                                        {75, "1:15"},
                                        {3600, "60:00"},
                                        {3725, "62:05"}})
        EXPECT_EQ(DeviceGallery::formatDuration(seconds), text);
}

TEST(DeviceGalleryOnDesktop, NoAssetsAndNoAccess) {
    const DeviceGalleryRecent recent = awaitTask(DeviceGallery::loadRecent(true));
    EXPECT_TRUE(recent.assets.isEmpty());
    EXPECT_EQ(recent.libraryCount, 0);
    EXPECT_EQ(awaitTask(DeviceGallery::permissionState()), DeviceGalleryPermission::denied);
    EXPECT_EQ(awaitTask(DeviceGallery::filePath({"a", DeviceGalleryAsset::Kind::image})),
              std::nullopt);
    // The library is empty here, so an empty list with a count of 0 is no change, and neither is
    // an unknown count. A count of 4, or a list that holds an asset, differs from the empty
    // library and is reported.
    EXPECT_FALSE(DeviceGallery::recentAssetsChanged({}, 0));
    EXPECT_FALSE(DeviceGallery::recentAssetsChanged({}, std::nullopt));
    EXPECT_TRUE(DeviceGallery::recentAssetsChanged({}, 4));
    EXPECT_TRUE(DeviceGallery::recentAssetsChanged({{"a", DeviceGalleryAsset::Kind::video}}, 0));
}

// A JPEG of the given size tagged by exiftool with `tags` ("-Make=Canon").
QByteArray taggedJpeg(const QString& dir, QSize size, const QStringList& tags) {
    // Repeated calls with one directory write over the same file. That is harmless to earlier
    // results because the bytes are read into memory and returned, not the path.
    const QString path = dir + "/tagged.jpg";
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x90, 0xd0));
    // The checks in this helper are EXPECTs because gtest's ASSERT macros return without a value
    // and so do not compile in a function that returns one. A failure is recorded and the helper
    // carries on.
    EXPECT_TRUE(image.save(path, "JPEG", 80));
    // With no tags the tool is not run at all, which leaves the JPEG just as Qt wrote it: the
    // untagged picture that the probe test compares with.
    if (!tags.isEmpty()) {
        QProcess exiftool;
        exiftool.start("exiftool",
                       QStringList{"-q", "-overwrite_original"} + tags + QStringList{path});
        EXPECT_TRUE(exiftool.waitForFinished(60000));
        EXPECT_EQ(exiftool.exitCode(), 0) << exiftool.readAllStandardError().toStdString();
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(ExifReader, ReadsWhatExiftoolWrote) {
    if (QStandardPaths::findExecutable("exiftool").isEmpty()) GTEST_SKIP() << "exiftool missing";
    QTemporaryDir dir;
    // The tagged size, 4000 × 3000, is deliberately far from the real 64 × 48, so a width tells at
    // once whether it came from the tags or from the picture.
    const QByteArray bytes =
        taggedJpeg(dir.path(), {64, 48},
                   {"-Make=Canon", "-Model=Canon EOS R6", "-DateTimeOriginal=2024:06:01 14:30:05",
                    "-FNumber=1.8", "-ExposureTime=1/125", "-ISO=200", "-FocalLength=35",
                    "-IFD0:ImageWidth=4000", "-IFD0:ImageHeight=3000"});
    const auto exif = readExifFacts(bytes);
    ASSERT_TRUE(exif.has_value());
    EXPECT_EQ(exif->make, "Canon");
    EXPECT_EQ(formatExifCamera(*exif), "Canon EOS R6");
    EXPECT_EQ(exif->dateTimeOriginal, "2024:06:01 14:30:05");
    EXPECT_EQ(formatExifExposure(*exif), "f/1.8 · 1/125s · ISO 200 · 35mm");
    EXPECT_EQ(exif->imageWidth, 4000);
    EXPECT_EQ(exif->imageLength, 3000);

    // The size comes from the first directory when it has one, else from the picture.
    const ImageFileProbe probe = probeImageBytes(bytes);
    EXPECT_EQ(probe.width, 4000);
    ASSERT_TRUE(probe.exif.has_value());
    const ImageFileProbe plain = probeImageBytes(taggedJpeg(dir.path(), {64, 48}, {}));
    EXPECT_EQ(plain.width, 64);
    EXPECT_EQ(plain.height, 48);
    EXPECT_FALSE(plain.exif.has_value());
}

TEST(ExifReader, DamagedAndForeignBytesGiveNothingUseful) {
    QTemporaryDir dir;
    QImage png(20, 10, QImage::Format_ARGB32);
    png.fill(Qt::red);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    // The bytes are read after the block above has ended, when the buffer is closed and destroyed.
    // A sound picture without EXIF still yields its size; just the EXIF part stays empty.
    const ImageFileProbe fromPng = probeImageBytes(pngBytes);
    EXPECT_EQ(fromPng.width, 20);
    EXPECT_EQ(fromPng.height, 10);
    EXPECT_FALSE(fromPng.exif.has_value());

    // The explicit length of 16 keeps the zero bytes, at the first of which a plain C string would
    // end. The literal is split before "Exif" because a hex escape runs on over hex digits and
    // would swallow the E. The PNG is cut at 30 bytes, inside its header: the signature takes 8
    // and the first chunk 25.
    for (const QByteArray& bytes : {QByteArray(),
                                    QByteArray("\xff\xd8\xff\xe1\x00\x10"
                                               "Exif\0\0MM\0*",
                                               16),
                                    QByteArray(4096, '\xff'), pngBytes.left(30)}) {
        const ImageFileProbe probe = probeImageBytes(bytes);
        EXPECT_FALSE(probe.exif.has_value());
    }
}

TEST(FfprobeFacts, ReadsFormatAndFirstVideoStream) {
    // The audio stream in front is passed over and the second video stream ignored, so 1920 and
    // 7'000'000 can come from one entry alone. The rates and the duration are numbers written as
    // strings, while the width is a JSON number; the reader has to accept both.
    const auto facts = parseFfprobeFacts(R"({"streams":[
        {"codec_type":"audio","bit_rate":"128000"},
        {"codec_type":"video","width":1920,"height":1080,"bit_rate":"7000000"},
        {"codec_type":"video","width":320,"height":240}],
        "format":{"duration":"12.345","bit_rate":"8500000"}})");
    ASSERT_TRUE(facts.has_value());
    EXPECT_DOUBLE_EQ(*facts->durationSeconds, 12.345);
    EXPECT_EQ(facts->formatBitRate, 8'500'000);
    EXPECT_EQ(facts->width, 1920);
    EXPECT_EQ(facts->streamBitRate, 7'000'000);

    // Values of the wrong kind empty their own field and leave the rest of the result standing.
    // The result as a whole is missing just for text that is not a JSON object, as the loop below
    // shows.
    const auto odd = parseFfprobeFacts(
        R"({"streams":[{"codec_type":"video","width":"wide"}],"format":{"duration":"N/A","bit_rate":"x"}})");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->durationSeconds, std::nullopt);
    EXPECT_EQ(odd->formatBitRate, std::nullopt);
    EXPECT_EQ(odd->width, std::nullopt);
    for (const char* bad : {"", "[]", "{", "null"}) EXPECT_FALSE(parseFfprobeFacts(bad)) << bad;
}

TEST(MediaMenuLines, FromTheRecordAndWhatTheFileGave) {
    MediaInfo video;
    video.url = "/api/media/file/v.mp4";
    video.durationMs = 5000;
    video.size = 2'000'000;
    FfprobeFacts probe;
    probe.durationSeconds = 9.0;  // the record's length wins
    probe.width = 1280;
    probe.height = 720;
    probe.streamBitRate = 3'200'000;
    // The lines are flattened to "label=value" with the English label, so the order, the labels
    // and the values are compared in one go, whatever locale is set.
    auto texts = [](const QList<MediaInfoLine>& lines) {
        QStringList out;
        for (const MediaInfoLine& l : lines) out << l.label->en() + "=" + l.value;
        return out;
    };
    // The third argument is a size found for the file. The record's own 2'000'000 bytes win over
    // its 10: divided by 1'048'576 they make 1.9 MB. Dimensions and quality are missing from the
    // record and come from the probe.
    EXPECT_EQ(texts(videoMenuLines(video, probe, 10)),
              QStringList({"Duration=0:05", "Dimensions=1280 × 720 · HD", "Quality=3.2 Mbps",
                           "File size=1.9 MB"}));
    EXPECT_EQ(texts(videoMenuLines(video, std::nullopt, std::nullopt)),
              QStringList({"Duration=0:05", "File size=1.9 MB"}));

    MediaInfo photo;
    photo.url = "/api/media/file/p.jpg";
    photo.width = 0;  // said, so not taken from the file
    photo.height = 900;
    ImageFileProbe image;
    image.width = 1600;
    image.height = 1200;
    // The record's width of 0 is not replaced by the probe's 1600, and 0 × 900 has no text, so the
    // dimensions line goes. The record has no size, so the given 2048 bytes are used.
    EXPECT_EQ(texts(imageMenuLines(photo, image, 2048, "en")), QStringList({"File size=2.0 KB"}));
    // Once both sides are unset, not zero, the probe's 1600 × 1200 fills the gap. A picture's
    // dimensions come without the grade that a video's carry.
    photo.width.reset();
    photo.height.reset();
    ExifFacts exif;
    exif.make = "Canon";
    exif.model = "";
    exif.isoSpeed = 100;
    image.exif = exif;
    // An empty model gives the make alone; nothing for the date.
    EXPECT_EQ(texts(imageMenuLines(photo, image, 2048, "en")),
              QStringList({"Dimensions=1600 × 1200", "File size=2.0 KB", "Camera=Canon",
                           "Exposure=ISO 100"}));
}

TEST(MediaMenuLines, OtherTypesHaveNone) {
    MediaInfo media;
    media.url = "/api/media/file/notes.pdf";
    media.size = 100;
    // A size is set on purpose: even a fact that a video or picture would show must give no lines
    // for these types.
    for (const char* type : {"file", "audio", "text"})
        EXPECT_TRUE(awaitTask(buildMediaMetadataMenuLines({}, type, media)).isEmpty()) << type;
}

}  // namespace
