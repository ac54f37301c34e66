#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace vx {

// How a window's text property is encoded.
enum class TextType { Utf8, Latin1, CompoundText, Other };

// Titles come from other programs: at most this many characters are kept.
inline constexpr int kMaxTitleLength = 512;
// At most this many bytes of a text property are read.
inline constexpr int kMaxTitleBytes = 4096;

// Cuts text to `maxLength` characters without splitting a surrogate pair and turns control
// characters into spaces.
QString boundText(const QString& text, int maxLength = kMaxTitleLength);

// Decodes a text property (only its first string when it holds a list). `compound` converts
// COMPOUND_TEXT; without it, or when it fails, the escape sequences are dropped and the rest
// read as Latin-1. Other types are read as UTF-8 when valid, else as Latin-1.
QString decodeWindowText(const QByteArray& bytes, TextType type,
                         const std::function<std::optional<QString>(const QByteArray&)>& compound = {});

} // namespace vx
