#include "privacy/SiteRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QString>

namespace vx {

struct SiteRegex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

namespace {

// The match context and the JIT stack of the calling thread, with the limits set.
class MatchContext {
public:
    MatchContext() {
        context_ = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context_, SiteRegex::kMatchLimit);
        pcre2_set_depth_limit(context_, SiteRegex::kDepthLimit);
        // Deeply nested groups need more than the machine stack's default 32 KiB.
        stack_ = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
        if (stack_) pcre2_jit_stack_assign(context_, nullptr, stack_);
    }
    ~MatchContext() {
        pcre2_match_context_free(context_);
        pcre2_jit_stack_free(stack_);
    }
    MatchContext(const MatchContext&) = delete;
    MatchContext& operator=(const MatchContext&) = delete;
    pcre2_match_context* get() const { return context_; }

private:
    pcre2_match_context* context_ = nullptr;
    pcre2_jit_stack* stack_ = nullptr;
};

pcre2_match_context* threadContext() {
    thread_local MatchContext context;
    return context.get();
}

} // namespace

SiteRegex::SiteRegex(const QString& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                      PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS, &error, &offset, nullptr);
    if (!code) return;
    // Without JIT the interpreter runs under the same limits, only slower.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    auto holder = std::make_shared<Code>();
    holder->code = code;
    code_ = std::move(holder);
}

SiteRegex::Outcome SiteRegex::search(QStringView subject) const {
    if (!code_) return Outcome::Undecided;
    // Lone surrogates would stop the search as invalid UTF-16; they read as replacement characters.
    QString repaired;
    if (!subject.isValidUtf16()) {
        repaired = QString::fromUtf8(subject.toUtf8());
        subject = repaired;
    }
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create(1, nullptr), &pcre2_match_data_free);
    if (!data) return Outcome::Undecided;
    const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject.utf16()),
                               PCRE2_SIZE(subject.size()), 0, 0, data.get(), threadContext());
    if (rc >= 0) return Outcome::Match;
    if (rc == PCRE2_ERROR_NOMATCH) return Outcome::NoMatch;
    return Outcome::Undecided;
}

} // namespace vx
