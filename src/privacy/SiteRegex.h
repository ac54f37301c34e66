#pragma once
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

namespace vx {

// A private-site pattern compiled for PCRE2, matched without regard to case and with Unicode
// properties for \b, \w, \s and the like. Patterns come from the presenter and from imported
// profiles, so every search runs under a low match limit, and a search that gives up says so
// instead of passing for "no match". Immutable once made; copies share the compiled code.
class SiteRegex {
public:
    enum class Outcome {
        NoMatch,
        Match,
        Undecided, // the search gave up (a limit, or no memory): the caller must not assume no match
    };
    // A few hundred microseconds of backtracking at most; the patterns of real sites need a small
    // fraction of it on the longest titles.
    static constexpr std::uint32_t kMatchLimit = 100000;
    static constexpr std::uint32_t kDepthLimit = 10000;

    SiteRegex() = default; // compiles nothing: not valid
    explicit SiteRegex(const QString& pattern);

    bool isValid() const { return code_ != nullptr; }
    // Unanchored search; Undecided for an invalid pattern too.
    Outcome search(QStringView subject) const;

private:
    struct Code;
    std::shared_ptr<const Code> code_;
};

} // namespace vx
