#include "serveraddress.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <optional>
#include <string_view>
#include <vector>

namespace tv {

namespace {

constexpr std::string_view kPrefixes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kPasswordKey = "password=";
// The keywords whose values are secrets: the server's password and that of the client key.
constexpr std::string_view kSecretKeys[] = {"password", "sslpassword"};

struct Span {
    size_t start;
    size_t size;
};

// Where the passwords of the URI whose prefix ends at `from` sit (the URI runs to the end of
// `text`), the way libpq reads a URI: user info runs up to the first '@' met before any '/', its
// password follows the first ':' in it; parameters follow the first '?' and are split at '&'.
std::vector<Span> passwordSpans(std::string_view text, size_t from)
{
    std::vector<Span> spans;
    size_t p = from;
    while (p < text.size() && text[p] != '@' && text[p] != '/')
        ++p;
    if (p < text.size() && text[p] == '@') {
        const size_t colon = text.substr(from, p - from).find(':');
        if (colon != std::string_view::npos)
            spans.push_back({from + colon + 1, p - (from + colon + 1)});
    }
    const size_t end = text.size();
    const size_t query = text.find('?', from);
    if (query == std::string_view::npos)
        return spans;
    size_t start = query + 1;
    while (start < end) {
        size_t stop = text.find('&', start);
        if (stop == std::string_view::npos)
            stop = end;
        const std::string_view parameter = text.substr(start, stop - start);
        for (const std::string_view key : kSecretKeys) {
            if (parameter.starts_with(key) && parameter.substr(key.size()).starts_with('=')) {
                const size_t value = start + key.size() + 1;
                spans.push_back({value, stop - value});
            }
        }
        start = stop + 1;
    }
    return spans;
}

bool isConninfoSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isSecretKey(std::string_view key)
{
    return std::find(std::begin(kSecretKeys), std::end(kSecretKeys), key) != std::end(kSecretKeys);
}

// Where the secret values of libpq's keyword form ("host=h password='a b'") sit, found with
// libpq's own reading of it: keyword, '=', then a value that runs to the next blank, or a value
// in single quotes; a backslash takes the next character as it is. libpq gives no positions, so
// the scan is repeated here for the process list; what it finds is checked against libpq's
// parse by the tests. In text that libpq would refuse nothing is sure: everything after the
// first secret keyword is hidden.
std::vector<Span> keywordSecretSpans(std::string_view text)
{
    std::vector<Span> spans;
    const size_t end = text.size();
    const auto refused = [&] {
        // "password" is also the end of every other secret keyword.
        size_t from = text.find("password");
        if (from == std::string_view::npos)
            return spans;
        from += std::string_view("password").size();
        while (from < end && (isConninfoSpace(text[from]) || text[from] == '='))
            ++from;
        if (from < end)
            spans.push_back({from, end - from});
        return spans;
    };
    size_t p = 0;
    while (p < end) {
        if (isConninfoSpace(text[p])) {
            ++p;
            continue;
        }
        const size_t keyStart = p;
        while (p < end && text[p] != '=' && !isConninfoSpace(text[p]))
            ++p;
        const std::string_view key = text.substr(keyStart, p - keyStart);
        while (p < end && isConninfoSpace(text[p]))
            ++p;
        if (p >= end || text[p] != '=')
            return refused();
        ++p;
        while (p < end && isConninfoSpace(text[p]))
            ++p;
        const bool quoted = p < end && text[p] == '\'';
        const size_t valueStart = quoted ? p + 1 : p;
        if (quoted) {
            ++p;
            while (p < end && text[p] != '\'')
                p = text[p] == '\\' ? p + 2 : p + 1;
            if (p >= end)
                return refused(); // no closing quote
        } else {
            while (p < end && !isConninfoSpace(text[p]))
                p = text[p] == '\\' ? std::min(end, p + 2) : p + 1;
        }
        // A quoted value's quotes stay in sight, so that the text keeps its shape.
        if (isSecretKey(key))
            spans.push_back({valueStart, p - valueStart});
        if (quoted)
            ++p;
    }
    return spans;
}

// A keyword connection string as libpq tells it apart: not a URI, but with an '='.
bool isKeywordForm(std::string_view text)
{
    for (const std::string_view prefix : kPrefixes)
        if (text.starts_with(prefix))
            return false;
    return text.find('=') != std::string_view::npos;
}

// Every password span of every URI in `text`, and of the keyword form that `text` may be.
std::vector<Span> allPasswordSpans(std::string_view text)
{
    std::vector<Span> spans;
    if (isKeywordForm(text))
        spans = keywordSecretSpans(text);
    for (size_t at = 0; at < text.size(); ++at) {
        for (const std::string_view prefix : kPrefixes) {
            if (text.substr(at).starts_with(prefix)) {
                for (const Span& s : passwordSpans(text, at + prefix.size()))
                    if (s.size > 0)
                        spans.push_back(s);
                at += prefix.size() - 1;
                break;
            }
        }
    }
    // In order and apart, so that each character is hidden once.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (!merged.empty() && s.start <= merged.back().start + merged.back().size) {
            Span& last = merged.back();
            last.size = std::max(last.start + last.size, s.start + s.size) - last.start;
        } else {
            merged.push_back(s);
        }
    }
    return merged;
}

// The secrets of a connection string as libpq itself reads them; none when it refuses it.
std::optional<QStringList> parsedSecrets(const QByteArray& address)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.constData(), &error);
    PQfreemem(error);
    if (!options)
        return std::nullopt;
    QStringList secrets;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (o->val && *o->val && isSecretKey(o->keyword))
            secrets << QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    return secrets;
}

} // namespace

bool isServerAddress(QStringView text)
{
    for (const std::string_view prefix : kPrefixes)
        if (text.startsWith(QLatin1StringView(prefix.data(), qsizetype(prefix.size()))))
            return true;
    return text.contains(u'=');
}

QString redactedAddress(const QString& address)
{
    const QByteArray utf8 = address.toUtf8();
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    QByteArray out;
    size_t done = 0;
    for (const Span& s : allPasswordSpans(text)) {
        out.append(text.substr(done, s.start - done).data(), qsizetype(s.start - done));
        out.append("****");
        done = s.start + s.size;
    }
    out.append(text.substr(done).data(), qsizetype(text.size() - done));
    return QString::fromUtf8(out);
}

QStringList addressSecrets(const QString& address)
{
    const QByteArray utf8 = address.toUtf8();
    const std::string_view text(utf8.constData(), size_t(utf8.size()));
    QStringList secrets;
    for (const Span& s : allPasswordSpans(text)) {
        const QByteArray written(text.substr(s.start, s.size).data(), qsizetype(s.size));
        secrets << QString::fromUtf8(written);
        const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(written));
        if (decoded != secrets.last())
            secrets << decoded;
    }
    const std::optional<QStringList> parsed =
        isServerAddress(address) ? parsedSecrets(utf8) : QStringList();
    if (!parsed) {
        // libpq's reason for refusing a text may quote a piece of it: any word of a secret.
        const QStringList whole = secrets;
        for (const QString& secret : whole)
            for (const QString& word : secret.split(u' ', Qt::SkipEmptyParts))
                if (!secrets.contains(word))
                    secrets << word;
        return secrets;
    }
    // As libpq reads them: unquoted and unescaped.
    for (const QString& secret : *parsed)
        if (!secrets.contains(secret))
            secrets << secret;
    return secrets;
}

QString withoutSecrets(QString text, const QStringList& secrets)
{
    for (const QString& secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("****"));
    return text;
}

void hidePasswordsInArguments(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (!argv[i])
            continue;
        const std::string_view text(argv[i], std::strlen(argv[i]));
        for (const Span& s : allPasswordSpans(text))
            std::memset(argv[i] + s.start, '*', s.size);
    }
}

} // namespace tv
