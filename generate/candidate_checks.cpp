#include "generate/candidate_checks.h"

#include <memory>
#include <utility>

#include "problem/analysis.h"
#include "problem/legality.h"

CandidateCheck analysis_check(int depth, std::vector<std::string> all_of,
                              std::vector<std::string> none_of, CandidateCheck then) {
    const ThemeFilter filter = theme_filter(all_of, none_of);
    return [=](SearchedCandidate& candidate) {
        std::optional<ProblemAnalysis> a =
            analysis_with_themes(candidate.position, candidate.key_moves, depth, filter);
        if (!a) return false;
        candidate.analysis = std::make_shared<const ProblemAnalysis>(std::move(*a));
        return !then || then(candidate);
    };
}

CandidateScreen theme_screen(int depth, std::vector<std::string> all_of,
                             std::vector<std::string> none_of) {
    const ThemeFilter filter = theme_filter(all_of, none_of);
    return [=](Position& position) { return first_key_may_have_themes(position, depth, filter); };
}

CandidateCheck legal_positions_check(CandidateCheck then) {
    return [then = std::move(then)](SearchedCandidate& candidate) {
        return check_legality(candidate.position).fault == LegalityFault::none &&
               (!then || then(candidate));
    };
}
