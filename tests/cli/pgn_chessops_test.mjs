// The PGN games of generate and solve, read by chessops (the rules library of lichess), which
// keeps variations: every game opens at its FEN, every move of every variation is a legal move
// where it stands, every line of a key ends in mate within the game's depth, and every try
// ($2) is answered by one refutation ($1).
//
// Usage: node pgn_chessops_test.mjs VORNISK_CLI WEB_FOLDER (whose node_modules has chessops);
// exits 77, skipped, when chessops is not installed there.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [cli, web] = process.argv.slice(2);
// The package's own ES modules, from the folder the lockfile installs it in.
const modules = path.resolve(web, 'node_modules/chessops/dist/esm');
if (!existsSync(modules)) {
  console.log(`chessops is not installed in ${web}/node_modules: run scripts/deps.sh`);
  process.exit(77);
}
const load = (name) => import(pathToFileURL(path.join(modules, name + '.js')).href);
const { parsePgn, startingPosition } = await load('pgn');
const { parseSan } = await load('san');
const { makeFen } = await load('fen');

let failures = 0;
function fail(message) {
  failures += 1;
  console.error('FAIL: ' + message);
}

// Walks the children of node from pos (the side to move of the game's FEN mates); ply counts
// half-moves from the start. Returns the number of moves read.
function walk(node, pos, ply, depth, where, inTry) {
  let moves = 0;
  for (const child of node.children) {
    const san = child.data.san;
    const move = parseSan(pos, san);
    if (!move) {
      fail(`${where}: ${san} is no legal move in ${makeFen(pos.toSetup())}`);
      continue;
    }
    const next = pos.clone();
    next.play(move);
    moves += 1;
    const nags = child.data.nags || [];
    const line = `${where} ${san}`;
    if (ply === 0) {
      if (!(nags.length === 1 && (nags[0] === 1 || nags[0] === 2)))
        fail(`${line}: a first move is marked $1 (key) or $2 (try)`);
    }
    const isTry = inTry || (ply === 0 && nags[0] === 2);
    if (isTry) {
      if (ply === 0 && child.children.length !== 1) fail(`${line}: a try has one refutation`);
      if (ply === 1 && (nags[0] !== 1 || child.children.length !== 0))
        fail(`${line}: the refutation is marked $1 and ends the line`);
    } else if (child.children.length === 0) {
      // The solver's move ends a key's line, and it mates in time.
      if (ply % 2 !== 0) fail(`${line}: a line ends on a defence`);
      if (!next.isCheckmate()) fail(`${line}: a line ends without mate`);
      if (ply / 2 + 1 > depth) fail(`${line}: mate after more than ${depth} moves`);
    }
    moves += walk(child, next, ply + 1, depth, line, isTry);
  }
  return moves;
}

function checkGames(text, expectedGames, name) {
  const games = parsePgn(text);
  if (games.length !== expectedGames) fail(`${name}: ${games.length} games, not ${expectedGames}`);
  let moves = 0;
  games.forEach((game, i) => {
    const where = `${name} game ${i + 1}`;
    if (game.headers.get('SetUp') !== '1') fail(`${where}: no SetUp "1"`);
    const depth = Number(/^Mate in (\d+)$/.exec(game.headers.get('Event') || '')?.[1]);
    const start = startingPosition(game.headers);
    if (start.isErr) {
      fail(`${where}: the FEN does not open: ${start.error}`);
      return;
    }
    const fen = game.headers.get('FEN');
    if (makeFen(start.value.toSetup()) !== fen)
      fail(`${where}: read ${makeFen(start.value.toSetup())}, not ${fen}`);
    if (game.moves.children.length === 0) fail(`${where}: no moves`);
    moves += walk(game.moves, start.value, 0, depth, where, false);
  });
  return moves;
}

function run(args) {
  return execFileSync(cli, args, { encoding: 'utf8', stdio: ['pipe', 'pipe', 'ignore'] });
}

// Positions with what PGN readers trip over: castling and en-passant keys and defences,
// promotions, Black to move, long lines.
const positions = [
  ['8/8/4B3/4Q3/8/5k2/8/4K2R w K -', 1],
  ['8/2K5/p7/kpP4R/pp6/8/8/8 w - b6', 1],
  ['k7/2P5/1K6/8/8/8/8/8 w - -', 1],
  ['bb6/kpP5/pp6/8/8/8/8/7K w - -', 1],
  ['4k2r/K6R/5p2/8/8/8/5p2/5Q2 w k -', 2],
  ['8/8/8/8/4R3/6k1/3P4/4K2R w K -', 2],
  ['3k4/8/2K5/3pP3/2Q5/8/8/8 w - d6', 2],
  ['8/P1p4P/2p3pp/8/2Kp2P1/k7/4PQ2/8 w - -', 2],
  ['r7/8/8/8/8/1p6/PP6/KBk5 b - -', 2],
  ['kbK5/pp6/1P6/8/8/8/8/R7 w - -', 2],
  ['8/8/7b/8/1NpN4/2p1p3/2p1P3/kbK5 w - -', 3],
  ['k7/P6Q/8/8/8/8/p6p/K6R w - -', 3],
  ['8/8/8/8/4K3/6R1/8/7k w - -', 3],
];
let moves = 0;
for (const [fen, depth] of positions)
  moves += checkGames(run(['solve', '--format', 'pgn', '--depth', String(depth), fen]), 1, fen);
for (const [material, depth] of [['KQRRNNPPvKNPP', 1], ['KQNNPPvKRPP', 2], ['KRRPPvKP', 3]]) {
  const args = ['generate', '--format', 'pgn', '--seed', '11', '--count', '15', '--threads', '2',
                '--material', material, '--depth', String(depth)];
  moves += checkGames(run(args), 15, `generate ${material} depth ${depth}`);
}
if (moves < 1000) fail(`only ${moves} moves read`);
console.log(`${moves} moves read, ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
