#include "platform/WindowText.h"

#include <QStringDecoder>

namespace vx {

QString boundText(const QString& text, int maxLength) {
    QString out = text.left(maxLength);
    if (out.size() < text.size() && !out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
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
} // namespace

QString decodeWindowText(const QByteArray& raw, TextType type,
                         const std::function<std::optional<QString>(const QByteArray&)>& compound) {
    const qsizetype nul = raw.indexOf('\0');
    const QByteArray bytes = (nul >= 0 ? raw.left(nul) : raw).left(kMaxTitleBytes);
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
    return boundText(text);
}

} // namespace vx
