#pragma once

#include <cstdint>

// The chess core's vocabulary. Squares run 0 = a8, 7 = h8, 56 = a1, 63 = h1; bit n of a
// Bitboard is square n; piece codes are positive for White and negative for Black.

using Bitboard = std::uint64_t;
using Square = int;
using PieceCode = std::int8_t;
using Side = int;
// from in bits 0-5, to in 6-11, promotion code in 12-14, en-passant flag in bit 15.
using Move = std::uint16_t;
// 0 no attack, else the absolute piece code of the first attacker found (6: kings adjacent).
using AttackKind = int;

constexpr Side white = 0;
constexpr Side black = 1;
constexpr Square no_square = -1;

constexpr PieceCode pawn = 1;
constexpr PieceCode rook = 2;
constexpr PieceCode knight = 3;
constexpr PieceCode bishop = 4;
constexpr PieceCode queen = 5;
constexpr PieceCode king = 6;

// Bits of a position's castling rights, named as FEN names them (K, Q, k, q).
constexpr int white_king_side = 1;
constexpr int white_queen_side = 2;
constexpr int black_king_side = 4;
constexpr int black_queen_side = 8;

constexpr Move ep_flag = 32768;
// Stands for "no move"; the move writers print it as the empty text.
constexpr Move no_move = 0xFFFF;

// Room of every move list. A side has at most 17 men (king, two each of queen, rook, knight
// and bishop, eight pawns) and captures never add any; a queen has at most 27 targets, a pawn
// at most 12 (three promotion squares, four moves each), a king 8 and two castlings, so no
// side can reach 16 * 27 + 10 = 442 pseudo-legal moves, even with every pawn promoted to a
// queen.
constexpr int move_list_capacity = 512;

constexpr int move_from(Move m) {
    return m & 63;
}
constexpr int move_to(Move m) {
    return (m >> 6) & 63;
}
constexpr int move_promotion(Move m) {
    return (m >> 12) & 7;
}
constexpr bool move_is_ep(Move m) {
    return (m & ep_flag) != 0;
}
constexpr Move make_move_value(int from, int to, int promotion = 0, bool ep = false) {
    return static_cast<Move>(from + 64 * to + 4096 * promotion + (ep ? ep_flag : 0));
}

constexpr int square_row(Square s) {
    return s >> 3;
}
constexpr int square_file(Square s) {
    return s & 7;
}

// Promotion code (1 queen, 2 rook, 3 knight, 4 bishop) to piece kind.
constexpr int promotion_piece[8] = {0, 5, 2, 3, 4, 0, 0, 0};
