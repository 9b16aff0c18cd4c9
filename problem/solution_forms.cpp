#include "problem/solution_forms.h"

#include <algorithm>

#include "core/makemove.h"
#include "core/movegen.h"
#include "problem/directmate.h"
#include "problem/solution_lines.h"

namespace {

// "2. " before a move of White, "2... " before one of Black; first_ply is 1 when Black moved
// first, so that its first move reads "1..." and White's answer "2.".
std::string number_before(int ply, int first_ply) {
    return move_number(ply + first_ply) + ' ';
}

struct Writer {
    SolutionForm form;
    MoveWriter write;
    int first_ply;
    std::vector<FormLine>& out;

    // "(2. Qc8#)", "zz" or nothing, for a move of the mating side just played in p (which
    // the other side is now to answer), with left moves of the stipulation still to come.
    std::string threat_mark(Position& p, const KeyThreat& t, int ply, int left) const {
        if (t.kind == KeyThreat::zugzwang) return " zz";
        if (t.kind != KeyThreat::threat) return {};
        Position pass = passed_position(p);
        std::string text = " (";
        // Checking: no threat move is quiet, every one gives check without mating.
        bool checking = true;
        for (std::size_t i = 0; i < t.mates.size(); ++i) {
            const std::string move = write(t.mates[i], pass);
            checking = checking && move.back() == '+';
            text += (i ? ", " : "") + number_before(ply + 2, first_ply) + move;
        }
        std::string marks;
        if (t.moves < left) marks = "short threat";
        if (checking) marks += marks.empty() ? "checking threat" : ", checking threat";
        if (!marks.empty()) text += "; " + marks;
        return text + ")";
    }

    // The defences of the move node (of the mating side, just played in p, that does not
    // mate), with left moves still to come, its threat t; refutations are the tries'
    // refutations, which the short form shows after a key. From first_cut_defence_ply on only
    // the one of them that holds out longest is written.
    void defences(Position& p, const SolutionMove& node, const KeyThreat& t, int ply, int left,
                  int indent, const std::vector<Move>& refutations) const {
        struct Defence {
            const SolutionMove* reply;
            SolutionMove shown;
            std::vector<Move> same, slower;
            int quickest;
        };
        std::vector<Defence> written;
        for (const SolutionMove& reply : node.next) {
            if (reply.next.empty()) continue;
            const UndoRecord reply_undo = make_move(p, reply.move);
            const SolutionMove& answer = reply.next.front();
            // How quickly the tree's continuation mates, then every move that does as well.
            int quickest = 1;
            while (quickest < left && !move_mates_within(p, answer.move, quickest)) ++quickest;
            std::vector<Move> same, slower;
            for (const Move m : MoveList(p)) {
                if (move_mates_within(p, m, quickest))
                    same.push_back(m);
                else if (form == SolutionForm::full_form && quickest < left &&
                         move_mates_within(p, m, left))
                    slower.push_back(m);
            }
            const bool threatens = t.kind == KeyThreat::threat;
            const bool changed =
                !threatens || t.moves != quickest || t.mates != same ||
                std::find(refutations.begin(), refutations.end(), reply.move) != refutations.end();
            // A mate that the threat does not have is what the defence shows, before the
            // threat's own.
            SolutionMove shown = answer;
            if (threatens && quickest == t.moves)
                for (Move m : same)
                    if (std::find(t.mates.begin(), t.mates.end(), m) == t.mates.end()) {
                        if (m != answer.move) shown = expand_solution(p, m, quickest);
                        break;
                    }
            unmake_move(p, reply.move, reply_undo);
            if (form == SolutionForm::short_form && !changed) continue;
            written.push_back(
                {&reply, std::move(shown), std::move(same), std::move(slower), quickest});
        }
        if (ply >= first_cut_defence_ply && !written.empty()) {
            std::size_t longest = 0;
            for (std::size_t i = 1; i < written.size(); ++i)
                if (written[i].quickest > written[longest].quickest) longest = i;
            written = {std::move(written[longest])};
        }
        for (const Defence& d : written)
            line(p, *d.reply, d.shown, d.same, d.slower, ply, left, indent);
    }

    // One defence and what follows it, then the defences after the continuation.
    void line(Position& p, const SolutionMove& reply, const SolutionMove& answer,
              const std::vector<Move>& same, std::vector<Move> slower, int ply, int left,
              int indent) const {
        std::string text = number_before(ply, first_ply) + write(reply.move, p) + ' ';
        const UndoRecord reply_undo = make_move(p, reply.move);
        const std::string number = number_before(ply + 1, first_ply);
        text += number + write(answer.move, p);
        KeyThreat t;
        if (!answer.next.empty()) {
            t = key_threat(p, answer.move, left);
            const UndoRecord undo = make_move(p, answer.move);
            text += threat_mark(p, t, ply + 1, left - 1);
            unmake_move(p, answer.move, undo);
        }
        if (form == SolutionForm::full_form) {
            std::vector<Move> others;
            for (Move m : same)
                if (m != answer.move) others.push_back(m);
            others.insert(others.end(), slower.begin(), slower.end());
            for (Move m : others) text += ", " + number + write(m, p);
        }
        out.push_back({indent, text});
        if (!answer.next.empty()) {
            const UndoRecord undo = make_move(p, answer.move);
            defences(p, answer, t, ply + 2, left - 1, indent + 1, {});
            unmake_move(p, answer.move, undo);
        }
        unmake_move(p, reply.move, reply_undo);
    }
};

}  // namespace

std::vector<FormLine> solution_form(Position& position, const ProblemAnalysis& analysis, int n,
                                    SolutionForm form, MoveWriter write) {
    std::vector<FormLine> out;
    const Writer w{form, write, position.side_to_move == white ? 0 : 1, out};
    std::vector<Move> refutations;
    for (const Try& t : analysis.tries) refutations.push_back(t.refutation);
    for (std::size_t k = 0; k < analysis.solution.keys.size(); ++k) {
        const SolutionMove& key = analysis.solution.keys[k];
        std::string text = number_before(0, w.first_ply) + write(key.move, position);
        if (text.back() != '#') text += '!';
        const KeyThreat t = k == 0 ? analysis.threat : key_threat(position, key.move, n);
        const UndoRecord undo = make_move(position, key.move);
        text += w.threat_mark(position, t, 0, n - 1);
        out.push_back({0, text});
        w.defences(position, key, t, 1, n - 1, 1, refutations);
        unmake_move(position, key.move, undo);
    }
    return out;
}

std::string write_solution_form(const std::vector<FormLine>& lines) {
    std::string text;
    for (const FormLine& line : lines) {
        text.append(static_cast<std::size_t>(2 * line.indent), ' ');
        text += line.text + '\n';
    }
    return text;
}
