#include "problem/solution_forms.h"

#include <algorithm>
#include <map>

#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/coordinates.h"
#include "problem/directmate.h"
#include "problem/solution_lines.h"

namespace {

// "2. " before a move of White, "2... " before one of Black; first_ply is 1 when Black moved
// first, so that its first move reads "1..." and White's answer "2.".
std::string number_before(int ply, int first_ply) {
    return move_number(ply + first_ply) + ' ';
}

// A try that a defence of the key refutes, and the try as the short form names it ("1. Rb2?").
struct Refuted {
    Move refutation = no_move;
    std::string try_text;
};

// One defence as written: its number, its move, the rest of its line (tail), and the lines
// below it; with what they are written from.
struct DefenceBlock {
    Move move = no_move;
    const SolutionMove* reply = nullptr;
    SolutionMove shown;              // White's continuation that the line shows
    std::vector<Move> same, slower;  // White's moves that mate as quickly, and in time
    std::string number;
    std::string move_text;
    std::string mark;  // after the line: the tries it refutes
    std::string tail;
    std::vector<FormLine> below;
    int quickest = 0;         // the fewest moves to mate after the defence
    bool hidden = false;      // left out by the short form
    bool unanswered = false;  // no mate follows
    bool merged = false;      // written as another move's "~"
};

// "N~", "Nb8~" when its side has another knight, "e7~" for a pawn: any move of the man on
// from (of either side: the set play of a Black-to-move problem moves White's men).
std::string any_move_of(const Position& p, int from) {
    const PieceCode man = p.board[from];
    if (man == pawn || man == -pawn) return square_name(from) + '~';
    int same = 0;
    for (PieceCode code : p.board) same += code == man;
    constexpr char letters[] = " PRNBQK";
    return letters[man < 0 ? -man : man] + (same > 1 ? square_name(from) : "") + '~';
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
    // mate), with left moves still to come, its threat t, into lines at indent; refuted names
    // the tries that defences of the key refute, which the short form shows and marks. From
    // first_cut_defence_ply on only the one of them that holds out longest is written.
    void defences(Position& p, const SolutionMove& node, const KeyThreat& t, int ply, int left,
                  int indent, const std::vector<Refuted>& refuted,
                  std::vector<FormLine>& into) const {
        std::vector<DefenceBlock> blocks;
        for (const SolutionMove& reply : node.next) {
            DefenceBlock block;
            block.move = reply.move;
            if (reply.next.empty()) {
                // No mate follows (none in a forced mate's tree): the man's moves are not all
                // written, and so are never one "~".
                block.unanswered = true;
                blocks.push_back(std::move(block));
                continue;
            }
            const UndoRecord reply_undo = make_move(p, reply.move);
            const SolutionMove& answer = reply.next.front();
            // How quickly the tree's continuation mates, then every move that does as well.
            int quickest = 1;
            while (quickest < left && !move_mates_within(p, answer.move, quickest)) ++quickest;
            block.quickest = quickest;
            for (const Move m : MoveList(p)) {
                if (move_mates_within(p, m, quickest))
                    block.same.push_back(m);
                else if (form == SolutionForm::full_form && quickest < left &&
                         move_mates_within(p, m, left))
                    block.slower.push_back(m);
            }
            const bool threatens = t.kind == KeyThreat::threat;
            const bool changed = !threatens || t.moves != quickest || t.mates != block.same;
            std::string refutes;
            for (const Refuted& r : refuted)
                if (r.refutation == reply.move)
                    refutes += (refutes.empty() ? "" : ", ") + r.try_text;
            // A mate that the threat does not have is what the defence shows, before the
            // threat's own.
            block.shown = answer;
            if (threatens && quickest == t.moves)
                for (Move m : block.same)
                    if (std::find(t.mates.begin(), t.mates.end(), m) == t.mates.end()) {
                        if (m != answer.move) block.shown = expand_solution(p, m, quickest);
                        break;
                    }
            unmake_move(p, reply.move, reply_undo);
            block.reply = &reply;
            block.quickest = quickest;
            block.number = number_before(ply, first_ply);
            block.move_text = write(reply.move, p);
            // The short form leaves out a defence that allows just the threat, unless it
            // refutes a try; then its line says so.
            block.hidden = form == SolutionForm::short_form && !changed && refutes.empty();
            if (form == SolutionForm::short_form && !changed && !refutes.empty())
                block.mark = " (refutes " + refutes + ")";
            // Deep down only one defence is written: its lines wait for the choice.
            const bool cut = ply >= first_cut_defence_ply;
            if (!block.hidden && !cut) write_block(p, block, ply, left, indent);
            blocks.push_back(std::move(block));
        }
        if (ply >= first_cut_defence_ply) {
            // The defence that holds out longest (the first of them), as one line of play
            // rather than a tree.
            std::size_t longest = blocks.size();
            for (std::size_t i = 0; i < blocks.size(); ++i)
                if (!blocks[i].hidden && !blocks[i].unanswered &&
                    (longest == blocks.size() || blocks[i].quickest > blocks[longest].quickest))
                    longest = i;
            for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i].merged = i != longest;
            if (longest != blocks.size()) write_block(p, blocks[longest], ply, left, indent);
        } else {
            merge_random_moves(p, blocks, ply, left, indent);
        }
        for (const DefenceBlock& b : blocks) {
            if (b.hidden || b.unanswered || b.merged) continue;
            into.push_back({indent, b.number + b.move_text + b.tail});
            into.insert(into.end(), b.below.begin(), b.below.end());
        }
    }

    // The block's lines: the rest of its defence's line and the lines below it.
    void write_block(Position& p, DefenceBlock& block, int ply, int left, int indent) const {
        std::vector<FormLine> lines;
        line(p, *block.reply, block.shown, block.same, block.slower, ply, left, indent, lines);
        block.tail =
            lines.front().text.substr(block.number.size() + block.move_text.size()) + block.mark;
        block.below.assign(lines.begin() + 1, lines.end());
    }

    // Random moves as one: the moves of one Black man that are answered alike (the same line
    // and the same lines below it) are written once, as "N~", when two or more are, and no
    // other answer of that man is shared by more; its other moves keep lines of their own.
    // In the short form that includes the moves it leaves out (those that allow just the
    // threat), so that "~" never stands for a move not meant: it merges only when that
    // still writes fewer lines.
    void merge_random_moves(Position& p, std::vector<DefenceBlock>& blocks, int ply, int left,
                            int indent) const {
        std::map<int, std::vector<std::size_t>> men;
        for (std::size_t i = 0; i < blocks.size(); ++i) men[move_from(blocks[i].move)].push_back(i);
        for (const auto& [from, of_man] : men) {
            if (of_man.size() < 2) continue;
            // The written answers of this man, each with the blocks that have it, in order.
            std::vector<std::pair<std::string, std::vector<std::size_t>>> answers;
            std::size_t hidden = 0;
            bool unanswered = false;
            for (const std::size_t i : of_man) {
                unanswered = unanswered || blocks[i].unanswered;
                if (blocks[i].hidden || blocks[i].unanswered) {
                    hidden += blocks[i].hidden;
                    continue;
                }
                std::string key = blocks[i].tail;
                for (const FormLine& l : blocks[i].below)
                    key += '\n' + std::to_string(l.indent) + l.text;
                auto same = std::find_if(answers.begin(), answers.end(),
                                         [&](const auto& a) { return a.first == key; });
                if (same == answers.end())
                    answers.push_back({key, {i}});
                else
                    same->second.push_back(i);
            }
            const auto most = std::max_element(
                answers.begin(), answers.end(),
                [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
            if (unanswered || most == answers.end() || most->second.size() < hidden + 2) continue;
            DefenceBlock& first = blocks[most->second.front()];
            first.move_text = any_move_of(p, from);
            for (std::size_t k = 1; k < most->second.size(); ++k)
                blocks[most->second[k]].merged = true;
            for (const std::size_t i : of_man)
                if (blocks[i].hidden) {
                    blocks[i].hidden = false;
                    write_block(p, blocks[i], ply, left, indent);
                }
        }
    }

    // One defence and what follows it, then the defences after the continuation, into lines.
    void line(Position& p, const SolutionMove& reply, const SolutionMove& answer,
              const std::vector<Move>& same, std::vector<Move> slower, int ply, int left,
              int indent, std::vector<FormLine>& into) const {
        std::string text = number_before(ply, first_ply) + write(reply.move, p) + ' ';
        const UndoRecord reply_undo = make_move(p, reply.move);
        const std::string number = number_before(ply + 1, first_ply);
        // Black's answer on the line of White's move goes unnumbered, as in a game's moves:
        // "2. bxa3 b2#". Alternatives after a comma start afresh and carry their numbers.
        const bool black_answers = (ply + 1 + first_ply) % 2 == 1;
        text += (black_answers ? "" : number) + mate_marked(p, answer.move);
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
        into.push_back({indent, text});
        if (!answer.next.empty()) {
            const UndoRecord undo = make_move(p, answer.move);
            defences(p, answer, t, ply + 2, left - 1, indent + 1, {}, into);
            unmake_move(p, answer.move, undo);
        }
        unmake_move(p, reply.move, reply_undo);
    }

    // The short form's threat play, for a key (just played in p) whose threat t takes more
    // than one move: the first threat move after a pass, with its own threat and defences
    // down to the mates, so that the reader can follow the threat to its end.
    void threat_play(Position& p, const KeyThreat& t, int indent) const {
        Position pass = passed_position(p);
        const Move move = t.mates.front();
        const SolutionMove node = expand_solution(pass, move, t.moves);
        const KeyThreat next = key_threat(pass, move, t.moves);
        std::string text = "threat " + number_before(2, first_ply) + write(move, pass);
        const UndoRecord undo = make_move(pass, move);
        text += threat_mark(pass, next, 2, t.moves - 1);
        out.push_back({indent, text});
        defences(pass, node, next, 3, t.moves - 1, indent + 1, {}, out);
        unmake_move(pass, move, undo);
    }
};

}  // namespace

std::vector<FormLine> set_play_form(Position& position, const ProblemAnalysis& analysis, int n,
                                    MoveWriter write, SolutionForm form) {
    std::vector<FormLine> out;
    bool any = false;
    for (const SetMove& b : analysis.set_moves) any = any || b.mated;
    if (!any) return out;
    SolutionMove set = set_play(position, n);
    if (form == SolutionForm::short_form) {
        if (analysis.solution.keys.empty()) return out;
        // Only the mates the key changes: any other set mate goes unwritten, as a Black move
        // without a set mate does (and so is never part of a "~").
        bool shown = false;
        for (SolutionMove& b : set.next) {
            if (b.next.empty()) continue;
            if (set_mate_after_key(position, b.move, analysis.solution.keys.front(),
                                   analysis.threat, n) == SetMateAfterKey::changed)
                shown = true;
            else
                b.next.clear();
        }
        if (!shown) return out;
    }
    Position pass = passed_position(position);
    // Its first move is the other side's first: "1..." for Black, "1." for White.
    const Writer w{form, write, position.side_to_move == white ? 0 : -1, out};
    w.defences(pass, set, KeyThreat{}, 1, n - 1, 0, {}, out);
    return out;
}

std::vector<FormLine> solution_form(Position& position, const ProblemAnalysis& analysis, int n,
                                    SolutionForm form, MoveWriter write) {
    std::vector<FormLine> out;
    const Writer w{form, write, position.side_to_move == white ? 0 : 1, out};
    // The short form shows what refutes a try by itself, and names the try.
    std::vector<Refuted> refuted;
    for (const Try& t : analysis.tries)
        if (t.refutations.size() == 1)
            refuted.push_back(
                {t.refutation, number_before(0, w.first_ply) + write(t.move, position) + '?'});
    const bool full = form == SolutionForm::full_form;
    std::vector<FormLine> set = set_play_form(position, analysis, n, write, form);
    if (!set.empty()) {
        out.push_back({0, "Set play:"});
        for (FormLine& line : set) out.push_back({line.indent + 1, std::move(line.text)});
    }
    for (std::size_t k = 0; k < analysis.solution.keys.size(); ++k) {
        const SolutionMove& key = analysis.solution.keys[k];
        std::string text = number_before(0, w.first_ply) + write(key.move, position);
        if (text.back() != '#') text += '!';
        const KeyThreat t = k == 0 ? analysis.threat : key_threat(position, key.move, n);
        const UndoRecord undo = make_move(position, key.move);
        text += w.threat_mark(position, t, 0, n - 1);
        out.push_back({0, text});
        if (form == SolutionForm::short_form && t.kind == KeyThreat::threat && t.moves > 1)
            w.threat_play(position, t, 1);
        w.defences(position, key, t, 1, n - 1, 1, refuted, out);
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
        w.defences(position, tree, threat, 1, n - 1, 1, {}, out);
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
