#include "core/link_preview/page_meta.h"

#include "core/link_preview/link_preview_quality.h"

#include <QUrl>

namespace {

constexpr auto kCase = QRegularExpression::CaseInsensitiveOption;

enum class Order { attributeFirst, contentFirst };

QRegularExpression metaPattern(const char* attribute, const char* key, Order order,
                               QChar quote = QLatin1Char('"')) {
    const QString q = QRegularExpression::escape(QString(quote));
    const QString keyPart =
        QStringLiteral("%1=%2%3%2")
            .arg(QLatin1String(attribute), q, QRegularExpression::escape(QLatin1String(key)));
    const QString contentPart = QStringLiteral("content=%1([^%1]+)%1").arg(q);
    const QString first = order == Order::attributeFirst ? keyPart : contentPart;
    const QString second = order == Order::attributeFirst ? contentPart : keyPart;
    QRegularExpression re(QStringLiteral("<meta[^>]+%1[^>]+%2").arg(first, second), kCase);
    re.optimize();
    return re;
}

struct MetaPatterns {
    QList<QRegularExpression> title, description, image, siteName;
    QRegularExpression titleElement{QStringLiteral("<title[^>]*>([^<]+)</title>"), kCase};
};

void addOgFour(QList<QRegularExpression>& list, const char* key) {
    list.append(metaPattern("property", key, Order::attributeFirst));
    list.append(metaPattern("property", key, Order::contentFirst));
    list.append(metaPattern("property", key, Order::attributeFirst, QLatin1Char('\'')));
    list.append(metaPattern("property", key, Order::contentFirst, QLatin1Char('\'')));
}

void addPair(QList<QRegularExpression>& list, const char* attribute, const char* key) {
    list.append(metaPattern(attribute, key, Order::attributeFirst));
    list.append(metaPattern(attribute, key, Order::contentFirst));
}

const MetaPatterns& patterns() {
    static const MetaPatterns p = [] {
        MetaPatterns m;
        addOgFour(m.title, "og:title");
        addPair(m.title, "name", "twitter:title");
        m.title.append(m.titleElement);
        addOgFour(m.description, "og:description");
        addPair(m.description, "name", "twitter:description");
        addPair(m.description, "name", "description");
        m.image.append(metaPattern("property", "og:image", Order::attributeFirst));
        m.image.append(metaPattern("property", "og:image:secure_url", Order::attributeFirst));
        m.image.append(metaPattern("property", "og:image", Order::contentFirst));
        m.image.append(metaPattern("property", "og:image:secure_url", Order::contentFirst));
        m.image.append(metaPattern("name", "twitter:image", Order::attributeFirst));
        m.image.append(metaPattern("name", "twitter:image:src", Order::attributeFirst));
        m.image.append(metaPattern("name", "twitter:image", Order::contentFirst));
        m.image.append(metaPattern("name", "twitter:image:src", Order::contentFirst));
        addPair(m.siteName, "property", "og:site_name");
        return m;
    }();
    return p;
}

QList<const QRegularExpression*> pointers(const QList<QRegularExpression>& list) {
    QList<const QRegularExpression*> out;
    for (const auto& re : list) out.append(&re);
    return out;
}

QString firstCapture(const QString& html, const QString& pattern) {
    const QRegularExpression re(pattern);
    const auto match = re.match(html);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

bool isChallengePage(const QString& html) {
    static const QRegularExpression title(QStringLiteral("<title[^>]*>\\s*Just a moment\\.\\.\\."),
                                          kCase);
    return title.match(html).hasMatch() ||
           html.contains(QLatin1String("challenges.cloudflare.com"), Qt::CaseInsensitive) ||
           html.contains(QLatin1String("cf-chl-opt"), Qt::CaseInsensitive) ||
           html.contains(QLatin1String("__cf_chl"), Qt::CaseInsensitive);
}

QString metaContent(const QString& html, const QList<const QRegularExpression*>& list) {
    for (const QRegularExpression* re : list) {
        const auto match = re->match(html);
        if (!match.hasMatch()) continue;
        const QString value = match.captured(1).trimmed();
        if (!value.isEmpty()) return decodeHtmlEntities(value);
    }
    return QString();
}

QString decodeHtmlEntities(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    out.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseInsensitive);
    out.replace(QLatin1String("&#39;"), QLatin1String("'"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&#x27;"), QLatin1String("'"), Qt::CaseInsensitive);
    return out;
}

std::optional<QString> resolveAbsoluteUrl(const QString& pageUrl, const QString& value) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return std::nullopt;
    if (v.startsWith(QLatin1String("http://")) || v.startsWith(QLatin1String("https://"))) return v;
    const QUrl base(pageUrl, QUrl::StrictMode);
    const QUrl reference(v, QUrl::StrictMode);
    if (!base.isValid() || !reference.isValid()) return std::nullopt;
    const QUrl resolved = base.resolved(reference);
    if (!resolved.isValid()) return std::nullopt;
    return resolved.toString(QUrl::FullyEncoded);
}

PageMeta extractOgMeta(const QString& html, const QString& pageUrl) {
    const MetaPatterns& p = patterns();
    PageMeta meta;
    meta.title = metaContent(html, pointers(p.title));
    meta.description = metaContent(html, pointers(p.description));
    meta.siteName = metaContent(html, pointers(p.siteName));
    const QString image = metaContent(html, pointers(p.image));
    meta.image = resolveAbsoluteUrl(pageUrl, image).value_or(QString());
    return meta;
}

QString unescapeJsonString(const QString& text) {
    static const QRegularExpression unicode(QStringLiteral("\\\\u([0-9a-fA-F]{4})"));
    QString out;
    qsizetype last = 0;
    auto it = unicode.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        out += QChar(static_cast<char16_t>(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    out += text.mid(last);
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    out.replace(QLatin1String("\\r"), QLatin1String("\r"));
    out.replace(QLatin1String("\\t"), QLatin1String("\t"));
    out.replace(QLatin1String("\\\""), QLatin1String("\""));
    out.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return out;
}

std::optional<TiktokEmbedded> extractTiktokEmbedded(const QString& html) {
    static const QRegularExpression desc(
        QStringLiteral("\"desc\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    const auto descMatch = desc.match(html);
    const QString description =
        descMatch.hasMatch() ? unescapeJsonString(descMatch.captured(1)).trimmed() : QString();
    QString image;
    for (const char* key : {"originCover", "cover", "dynamicCover"}) {
        image = firstCapture(
                    html,
                    QStringLiteral("\"%1\"\\s*:\\s*\"(https:[^\"\\\\]*)\"").arg(QLatin1String(key)))
                    .trimmed();
        if (!image.isEmpty()) break;
    }
    std::optional<QString> author;
    for (const char* key : {"uniqueId", "author"}) {
        static const QString form = QStringLiteral("\"%1\"\\s*:\\s*\"([A-Za-z0-9._]+)\"");
        const QRegularExpression re(form.arg(QLatin1String(key)));
        const auto match = re.match(html);
        if (match.hasMatch()) {
            author = match.captured(1).trimmed();
            break;
        }
    }
    if (description.isEmpty() && image.isEmpty() && !author) return std::nullopt;
    TiktokEmbedded record;
    record.author = author;
    if (!image.isEmpty() && !linkPreviewIsGenericTiktokImage(image)) record.image = image;
    if (!description.isEmpty()) record.description = description;
    return record;
}
