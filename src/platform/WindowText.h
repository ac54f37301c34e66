#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace vx {

// How a window's text property is encoded.
enum class TextType { Utf8, Latin1, CompoundText, Other };

// Titles come from other programs: at most this many UTF-16 units are kept, from both ends.
inline constexpr int kMaxTitleLength = 1024;
// At most this many bytes are read from each end of a text property.
inline constexpr int kMaxTitleBytes = 4096;

// `text` at most `maxLength` UTF-16 units long. A longer text keeps its beginning and its end,
// joined by an ellipsis, so that what ends a title (" - Gmail") survives the cut; surrogate pairs
// stay whole. Every bound on a title goes through here.
QString keepingBothEnds(const QString& text, qsizetype maxLength = kMaxTitleLength);

// Text from another program: bounded as keepingBothEnds does, control characters turned into spaces.
QString boundText(const QString& text, int maxLength = kMaxTitleLength);

// Decodes a text property (only its first string when it holds a list) and bounds it. `tail`, when
// the property was longer than what `bytes` holds, is its last bytes: the title keeps its end.
// `compound` converts COMPOUND_TEXT; without it, or when it fails, the escape sequences are
// dropped and the rest read as Latin-1. Other types are read as UTF-8 when valid, else as Latin-1.
QString decodeWindowText(const QByteArray& bytes, TextType type,
                         const std::function<std::optional<QString>(const QByteArray&)>& compound = {},
                         const QByteArray& tail = {});

} // namespace vx
