#include "generate/solution_forms.h"

#include <algorithm>

#include "core/makemove.h"
#include "core/movegen.h"
#include "generate/directmate.h"
#include "generate/solution_lines.h"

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

    // The move as written and, in the full form after a mate, the mate's themes in brackets.
    std::string mate_marked(Position& p, Move m) const {
        std::string text = write(m, p);
        if (form != SolutionForm::full_form || text.empty() || text.back() != '#') return text;
        const std::string themes = mate_themes_text(p, m);
        return themes.empty() ? text : text + " [" + themes + "]";
    }

    // The defences of the move node (of the mating side, just played in p, that does not
    // mate), with left moves still to come, its threat t; refutations are the tries'
    // refutations, which the short form shows after a key.
    void defences(Position& p, const SolutionMove& node, const KeyThreat& t, int ply, int left,
                  int indent, const std::vector<Move>& refutations) const {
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
            line(p, reply, shown, same, slower, ply, left, indent);
        }
    }

    // One defence and what follows it, then the defences after the continuation.
    void line(Position& p, const SolutionMove& reply, const SolutionMove& answer,
              const std::vector<Move>& same, std::vector<Move> slower, int ply, int left,
              int indent) const {
        std::string text = number_before(ply, first_ply) + write(reply.move, p) + ' ';
        const UndoRecord reply_undo = make_move(p, reply.move);
        const std::string number = number_before(ply + 1, first_ply);
        text += number + mate_marked(p, answer.move);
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
            for (Move m : others) text += ", " + number + mate_marked(p, m);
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
    // The short form shows what refutes a try by itself.
    std::vector<Move> refutations;
    for (const Try& t : analysis.tries)
        if (t.refutations.size() == 1) refutations.push_back(t.refutation);
    const bool full = form == SolutionForm::full_form;
    if (full) {
        // The set play: Black's moves as if Black were to move, those that White could mate after.
        bool any = false;
        for (const SolutionMove& b : analysis.set_play.next) any = any || !b.next.empty();
        if (any) {
            out.push_back({0, "Set play:"});
            Position pass = position;
            pass.side_to_move = 1 - position.side_to_move;
            pass.ep_square = no_square;
            // Its first move is the other side's first: "1..." for Black, "1." for White.
            const Writer set_writer{form, write, position.side_to_move == white ? 0 : -1, out};
            set_writer.defences(pass, analysis.set_play, KeyThreat{}, 1, n - 1, 1, {});
        }
    }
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
    if (!full) return out;
    // The try play: each try as a key is written, then the refutations.
    for (const Try& t : analysis.tries) {
        std::string text = number_before(0, w.first_ply) + write(t.move, position) + '?';
        if (t.stalemate) {
            out.push_back({0, text + " stalemate"});
            continue;
        }
        const KeyThreat threat = n > 1 ? key_threat(position, t.move, n) : KeyThreat{};
        const SolutionMove tree = expand_solution(position, t.move, n);
        const UndoRecord undo = make_move(position, t.move);
        text += w.threat_mark(position, threat, 0, n - 1);
        out.push_back({0, text});
        w.defences(position, tree, threat, 1, n - 1, 1, {});
        for (const Move r : t.refutations)
            out.push_back({1, number_before(1, w.first_ply) + write(r, position) + '!'});
        unmake_move(position, t.move, undo);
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
