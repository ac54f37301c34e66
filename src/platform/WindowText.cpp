#include "platform/WindowText.h"

#include <QStringDecoder>

namespace vx {

QString keepingBothEnds(const QString& text, qsizetype maxLength) {
    if (text.size() <= maxLength) return text;
    if (maxLength < 3) {
        QString out = text.left(std::max<qsizetype>(maxLength, 0));
        if (!out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
        return out;
    }
    // One unit for the ellipsis; the end gets the larger half, as anchored patterns look there.
    qsizetype headEnd = (maxLength - 1) / 2;
    qsizetype tailStart = text.size() - (maxLength - 1 - headEnd);
    if (text.at(headEnd - 1).isHighSurrogate()) --headEnd;
    if (text.at(tailStart).isLowSurrogate()) ++tailStart;
    return text.left(headEnd) + QChar(0x2026) + text.mid(tailStart);
}

QString boundText(const QString& text, int maxLength) {
    QString out = keepingBothEnds(text, maxLength);
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0)) c = QLatin1Char(' ');
    }
    return out;
}

namespace {
// Drops ISO 2022 escape sequences (ESC, intermediates 0x20-0x2f, a final byte) and control
// sequence introducers of COMPOUND_TEXT.
QByteArray withoutEscapes(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1b || c == 0x9b) {
            ++i;
            while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x20 &&
                   static_cast<unsigned char>(bytes[i]) <= 0x3f)
                ++i;
            continue; // bytes[i] is the final byte
        }
        out.append(static_cast<char>(c));
    }
    return out;
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder(bytes);
    return !decoder.hasError();
}

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// A piece cut out of UTF-8 text, without the sequences the cuts split.
QByteArray wholeSequences(const QByteArray& bytes, bool cutAtStart, bool cutAtEnd) {
    qsizetype start = 0;
    qsizetype end = bytes.size();
    if (cutAtStart)
        while (start < end && start < 3 && isContinuation(bytes[start]))
            ++start;
    if (cutAtEnd && end > start) {
        qsizetype lead = end - 1;
        while (lead > start && end - lead < 4 && isContinuation(bytes[lead]))
            --lead;
        const auto c = static_cast<unsigned char>(bytes[lead]);
        const qsizetype length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        if (lead + length > end) end = lead;
    }
    return bytes.mid(start, end - start);
}

QString decodeBytes(const QByteArray& bytes, TextType type,
                    const std::function<std::optional<QString>(const QByteArray&)>& compound) {
    QString text;
    switch (type) {
    case TextType::Utf8:
        text = QString::fromUtf8(bytes);
        break;
    case TextType::Latin1:
        text = QString::fromLatin1(bytes);
        break;
    case TextType::CompoundText: {
        std::optional<QString> converted;
        if (compound) converted = compound(bytes);
        text = converted ? *converted : QString::fromLatin1(withoutEscapes(bytes));
        break;
    }
    case TextType::Other:
        text = isValidUtf8(bytes) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        break;
    }
    return text;
}
} // namespace

QString decodeWindowText(const QByteArray& raw, TextType type,
                         const std::function<std::optional<QString>(const QByteArray&)>& compound,
                         const QByteArray& tail) {
    const bool utf8 = type == TextType::Utf8 || type == TextType::Other;
    const qsizetype nul = raw.indexOf('\0');
    QByteArray bytes = nul >= 0 ? raw.left(nul) : raw;
    // A tail holding a string's end would belong to a later string of a list.
    const bool withTail = nul < 0 && !tail.isEmpty() && !tail.contains('\0');
    const bool cut = bytes.size() > kMaxTitleBytes || withTail;
    bytes.truncate(kMaxTitleBytes);
    QString text = decodeBytes(utf8 ? wholeSequences(bytes, false, cut) : bytes, type, compound);
    if (withTail) {
        const QByteArray end = tail.right(kMaxTitleBytes);
        text += QChar(0x2026) + decodeBytes(utf8 ? wholeSequences(end, true, false) : end, type, compound);
    }
    return boundText(text);
}

} // namespace vx
