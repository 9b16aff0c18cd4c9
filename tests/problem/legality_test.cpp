#include "problem/legality.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/makemove.h"
#include "core/movegen.h"
#include "notation/fen.h"
#include "notation/standard_san.h"
#include "tests/support/board.h"

namespace {

struct RuleCase {
    const char* name;
    const char* illegal;
    LegalityFault fault;
    const char* reason;     // the words describe must give
    const char* near_miss;  // the rule's edge, which passes every test
    const char* ep = "-";   // the en-passant square of both positions
};

const RuleCase rule_cases[] = {
    {"pawn on the last rank", "Ke1 Pa8 ke8", LegalityFault::pawn_on_end_rank, "a White pawn on a8",
     "Ke1 Pa7 ke8"},
    {"nine pawns", "Ke1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Pa3 ke8", LegalityFault::too_many_pawns,
     "White has 9 pawns", "Ke1 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Pa3 ke8"},
    {"seventeen men", "Ke1 Qd1 Qd3 Ra1 Rh1 Nb1 Ng1 Bc1 Bf1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 ke8",
     LegalityFault::too_many_men, "White has 17 men",
     "Ke1 Qd1 Ra1 Rh1 Nb1 Ng1 Bc1 Bf1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 ke8"},
    {"a third knight beside eight pawns", "Ke1 Nb1 Ng1 Nc3 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 ke8",
     LegalityFault::promotions, "White's men need 1 promotion, but no pawn is missing",
     "Ke1 Nb1 Ng1 Nc3 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 ke8"},
    {"two light-square bishops beside eight pawns",
     "Ke1 ke8 bc8 be6 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7", LegalityFault::promotions,
     "Black's men need 1 promotion", "Ke1 ke8 bf8 be6 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7"},
    {"tripled pawns with too few captures",
     "Ke1 Pa2 Pa3 Pa4 ke8 qd8 ra8 rh8 nb8 ng8 bc8 bf8 pa7 pb7 pc7 pd7 pe7 pf7",
     LegalityFault::pawn_captures, "White's pawns need 3 captures, but only 2 Black men",
     "Ke1 Pa2 Pa3 Pa4 ke8 qd8 ra8 rh8 nb8 ng8 bc8 bf8 pa7 pb7 pc7 pd7 pe7"},
    {"bishop in the corner behind its pawn", "Kc1 Bh1 Pg2 ke8", LegalityFault::shut_in_bishop,
     "White's bishop on h1", "Ke1 Bc1 Pb2 Pd2 ke8"},
    {"bishop between two unmoved pawns", "Ke1 ke8 bb8 pa7 pc7", LegalityFault::shut_in_bishop,
     "Black's bishop on b8", "Ke1 ke8 bb8 pa6 pc7"},
    {"the side not to move in check", "Ke1 Qe7 ke8", LegalityFault::opponent_in_check,
     "Black is in check with White to move", "Ke1 Qd6 ke8"},
    {"three checkers", "Ke1 kh8 re7 bb4 nd3", LegalityFault::check_by_three,
     "White is in check by 3 men", "Ke1 kh8 re7 nd3"},
    {"double check by knight and pawn", "Ke1 kh8 nd3 pf2", LegalityFault::double_check_by_leapers,
     "a knight and a pawn", "Ke1 kh8 nd3 ba5"},
    {"a rook check with no square to have come from", "Ka1 Nb3 Pa4 kh8 ra3",
     LegalityFault::check_unexplained, "no Black move could have given this check",
     "Ka1 Pa4 kh8 ra3"},
    // Only a pawn taking on d1 and promoting opens the file and checks along the rank.
    {"double check by rooks on two lines", "Ke1 kh8 re8 ra1", LegalityFault::check_unexplained,
     "no Black move", "Ke1 kh8 re8 rd1"},
    // The pawn on d2 can only have taken a White man there, which a seventeenth would be.
    {"a pawn check that needs a seventeenth White man",
     "Ke1 Qa4 Ra1 Rh1 Nd3 Ng1 Bc1 Bf1 Pa2 Pb2 Pc2 Pd4 Pe4 Pf2 Pg2 Ph2 kh8 pd2",
     LegalityFault::check_unexplained, "no Black move",
     "Ke1 Qa4 Ra1 Rh1 Nd3 Ng1 Bc1 Bf1 Pb2 Pc2 Pd4 Pe4 Pf2 Pg2 Ph2 kh8 pd2"},
    {"Black boxed in by its own men", "Ke1 ka8 rb8 bc8 pa7 pb7 pd7", LegalityFault::no_last_move,
     "Black has no move that could have been the last one", "Ke1 ka8 rb8 bc8 pa7 pb7 pd6"},
    {"en-passant square without the pawn that passed it", "Ke1 ke8 pe5", LegalityFault::en_passant,
     "no Black double step explains the en-passant square d6", "Ke1 ke8 pd5", "d6"},
};

TEST(Legality, EachRuleRefusesItsCaseAndPassesItsEdge) {
    for (const RuleCase& c : rule_cases) {
        SCOPED_TRACE(c.name);
        const LegalityVerdict bad = check_legality(men_position(c.illegal, white, c.ep));
        EXPECT_EQ(bad.fault, c.fault) << describe(bad);
        EXPECT_NE(describe(bad).find(c.reason), std::string::npos) << describe(bad);
        const LegalityVerdict near = check_legality(men_position(c.near_miss, white, c.ep));
        EXPECT_EQ(near.fault, LegalityFault::none) << describe(near);
    }
}

// The rules do not depend on colour: each case with colours swapped and the board turned
// over, Black to move, gets the same verdict for the other side.
TEST(Legality, BlackToMoveIsJudgedOnTheTurnedBoard) {
    auto turned = [](const char* list) {
        std::istringstream in(list);
        std::string out;
        for (std::string m; in >> m;) {
            const char c = m[0];
            m[0] = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                                 : std::toupper(c));
            m[2] = static_cast<char>('9' - (m[2] - '0'));
            out += m + " ";
        }
        return out;
    };
    for (const RuleCase& c : rule_cases) {
        SCOPED_TRACE(c.name);
        std::string ep = c.ep;
        if (ep != "-") ep[1] = static_cast<char>('9' - (ep[1] - '0'));
        const LegalityVerdict original = check_legality(men_position(c.illegal, white, c.ep));
        const LegalityVerdict bad = check_legality(men_position(turned(c.illegal), black, ep));
        EXPECT_EQ(bad.fault, c.fault);
        EXPECT_EQ(bad.side, 1 - original.side);
        EXPECT_EQ(check_legality(men_position(turned(c.near_miss), black, ep)).fault,
                  LegalityFault::none);
    }
}

std::string without_marks(std::string san) {
    while (!san.empty() && std::string_view("+#!?").find(san.back()) != std::string_view::npos)
        san.pop_back();
    return san;
}

// The movetext of each game in the file, tags left out.
std::vector<std::string> games_in(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> games;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[Event ", 0) == 0) games.emplace_back();
        if (!line.empty() && line[0] != '[' && !games.empty()) games.back() += line + " ";
    }
    return games;
}

TEST(Legality, EveryPositionOfKnownGamesPasses) {
    const std::vector<std::string> games = games_in(PROBLEM_TEST_DATA "/known_games.pgn");
    ASSERT_EQ(games.size(), 5u);
    for (const std::string& movetext : games) {
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", p, error));
        std::istringstream tokens(movetext);
        int plies = 0;
        for (std::string t; tokens >> t;) {
            if (t.back() == '.' || t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*") continue;
            SCOPED_TRACE(movetext.substr(0, 40) + "... ply " + std::to_string(plies + 1) + " " + t);
            const std::string san = without_marks(t);
            Move chosen = no_move;
            for (Move m : legal_moves(p))
                if (without_marks(write_standard_san(m, p)) == san) chosen = m;
            ASSERT_NE(chosen, no_move) << write_fen_fields(p);
            make_move(p, chosen);
            ++plies;
            const LegalityVerdict v = check_legality(p);
            EXPECT_EQ(v.fault, LegalityFault::none) << write_fen_fields(p) << ": " << describe(v);
        }
        EXPECT_GT(plies, 15);
    }
}

// Every position of a game is reachable, so none may fail: games of random legal moves reach
// promotions, captures en passant and crowded checks that real games seldom show.
TEST(Legality, EveryPositionOfRandomGamesPasses) {
    std::mt19937 random(20240601);
    int positions = 0;
    for (int game = 0; game < 300; ++game) {
        Position p;
        std::string error;
        ASSERT_TRUE(read_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", p, error));
        for (int ply = 0; ply < 400; ++ply) {
            const std::vector<Move> moves = legal_moves(p);
            if (moves.empty()) break;
            make_move(p, moves[random() % moves.size()]);
            ++positions;
            const LegalityVerdict v = check_legality(p);
            ASSERT_EQ(v.fault, LegalityFault::none) << "game " << game << " ply " << ply + 1 << ": "
                                                    << write_fen_fields(p) << ": " << describe(v);
        }
    }
    EXPECT_GT(positions, 50000);
}

}  // namespace
