// The page's own script: each problem's board plays the answers written into the page. It
// knows no chess rules: the legal moves, the verdict on each, the replies and the positions
// they lead to are all looked up in the problem's data (web/web_page.cpp describes it).
(function () {
  "use strict";

  // Black's answer comes after the reader's move has been seen; a wrong move is taken back
  // once its refutation has been seen, well within a second of the move.
  var replyDelay = 300;
  var takeBackDelay = 850;

  var pieceNames = {p: "pawn", n: "knight", b: "bishop", r: "rook", q: "queen", k: "king"};
  var files = "abcdefgh";

  function squareIndex(key) {
    return (8 - Number(key[1])) * 8 + files.indexOf(key[0]);
  }

  function placementCells(placement) {
    var cells = [];
    for (var i = 0; i < placement.length; i++) {
      var c = placement[i];
      if (c === "/") continue;
      if (c >= "1" && c <= "8") {
        for (var k = 0; k < Number(c); k++) cells.push(".");
      } else {
        cells.push(c);
      }
    }
    return cells;
  }

  function placementText(cells) {
    var rows = [];
    for (var r = 0; r < 8; r++) {
      var row = "", empty = 0;
      for (var f = 0; f < 8; f++) {
        var c = cells[r * 8 + f];
        if (c === ".") {
          empty++;
        } else {
          if (empty) row += empty;
          empty = 0;
          row += c;
        }
      }
      if (empty) row += empty;
      rows.push(row);
    }
    return rows.join("/");
  }

  // A board as shown: the four position fields and the two move counters.
  function Board(fields, halfmove, fullmove) {
    this.fields = fields;
    this.halfmove = halfmove;
    this.fullmove = fullmove;
  }
  Board.prototype.fen = function () {
    return this.fields + " " + this.halfmove + " " + this.fullmove;
  };
  Board.prototype.placement = function () {
    return this.fields.split(" ")[0];
  };
  Board.prototype.sideToMove = function () {
    return this.fields.split(" ")[1] === "w" ? "white" : "black";
  };
  // The board after a move, from the squares it changed and the fields after it; the counters
  // follow the rules of the game: the halfmove clock restarts at a capture or a pawn's move.
  Board.prototype.after = function (change) {
    var space = change.indexOf(" ");
    var cells = placementCells(this.placement());
    var before = cells.slice();
    var resets = false;
    for (var i = 0; i < space; i += 3) {
      var s = squareIndex(change.substr(i, 2));
      var was = before[s];
      if (was === "p" || was === "P") resets = true;
      cells[s] = change[i + 2];
    }
    var count = function (list) {
      return list.filter(function (c) { return c !== "."; }).length;
    };
    if (count(cells) < count(before)) resets = true;
    var moverBlack = this.sideToMove() === "black";
    return new Board(placementText(cells) + change.substring(space),
                     resets ? 0 : this.halfmove + 1, this.fullmove + (moverBlack ? 1 : 0));
  };
  Board.prototype.pieceOn = function (key) {
    return placementCells(this.placement())[squareIndex(key)];
  };

  function destsOf(answers) {
    var dests = new Map();
    Object.keys(answers).forEach(function (key) {
      var from = key.substr(0, 2), to = key.substr(2, 2);
      if (!dests.has(from)) dests.set(from, []);
      if (dests.get(from).indexOf(to) < 0) dests.get(from).push(to);
    });
    return dests;
  }

  function keySquares(key) {
    return [key.substr(0, 2), key.substr(2, 2)];
  }

  var problems = [];
  var solvedCount = document.getElementById("solved-count");

  function showSolvedCount() {
    var solved = problems.filter(function (p) { return p.everSolved; }).length;
    solvedCount.textContent = "Solved " + solved + " of " + problems.length;
  }

  function Problem(element, data) {
    this.element = element;
    this.data = data;
    this.status = element.querySelector("[role=status]");
    this.promotion = element.querySelector(".promotion");
    this.hintText = element.querySelector(".hint-text");
    this.solution = element.querySelector(".solution");
    this.everSolved = false;
    this.timers = [];
    var self = this;
    // The board is drawn once it comes near the view (see attach); until then the diagram
    // drawn by the styles stands in its place.
    this.ground = null;
    element.querySelector(".restart").addEventListener("click", function () { self.restart(); });
    element.querySelector(".take-back").addEventListener("click", function () { self.takeBack(); });
    element.querySelector(".hint").addEventListener("click", function () { self.hint(); });
    var show = element.querySelector(".show-solution");
    show.addEventListener("click", function () {
      var hidden = !self.solution.hidden;
      self.solution.hidden = hidden;
      show.textContent = hidden ? "Show solution" : "Hide solution";
      show.setAttribute("aria-expanded", hidden ? "false" : "true");
    });
    this.promotion.addEventListener("click", function (event) {
      var button = event.target.closest("button");
      if (!button || !self.pendingPromotion) return;
      var key = self.pendingPromotion;
      self.pendingPromotion = null;
      self.promotion.hidden = true;
      if (button.dataset.piece) self.play(key + button.dataset.piece);
      else self.showNode("");
    });
    this.restart();
  }

  // Draws the playable board over the static diagram, as the board now stands.
  Problem.prototype.attach = function () {
    if (this.ground) return;
    var self = this;
    this.element.classList.add("live");
    this.ground = Chessground(this.element.querySelector(".board"), {
      fen: this.board.placement(),
      orientation: this.data.solver,
      coordinates: true,
      animation: {enabled: true, duration: 150},
      highlight: {lastMove: true, check: true},
      premovable: {enabled: false},
      drawable: {enabled: false},
      movable: {free: false, showDests: true, events: {after: function (from, to) {
        self.moved(from, to);
      }}},
      draggable: {enabled: true, showGhost: true}
    });
    this.show(this.board, this.shown.lastMove, this.shown.check, this.shown.movable);
  };
  Problem.prototype.solverName = function () {
    return this.data.solver === "white" ? "White" : "Black";
  };
  // "2. " before the solver's second move, "2... " when the solver is Black.
  Problem.prototype.number = function () {
    return (this.history.length + 1) + (this.data.solver === "white" ? ". " : "... ");
  };
  Problem.prototype.clearTimers = function () {
    this.timers.forEach(clearTimeout);
    this.timers = [];
  };
  Problem.prototype.later = function (ms, f) {
    this.timers.push(setTimeout(f, ms));
  };
  Problem.prototype.show = function (board, lastMove, check, movable) {
    this.board = board;
    this.shown = {lastMove: lastMove, check: check, movable: movable};
    this.element.dataset.fen = board.fen();
    if (!this.ground) return;
    var node = this.data.positions[this.node];
    this.ground.set({
      fen: board.placement(),
      turnColor: board.sideToMove(),
      lastMove: lastMove,
      check: check,
      movable: {color: movable ? this.data.solver : undefined,
                dests: movable ? destsOf(node[2]) : new Map()}
    });
  };
  // The board at the current position, the reader to move.
  Problem.prototype.showNode = function (lastMove) {
    var entry = this.history.length ? this.history[this.history.length - 1] : null;
    var check = entry ? /[+#]$/.test(entry.replySan) : false;
    this.show(this.nodeBoard, lastMove || (entry ? entry.replyMove : undefined), check, true);
  };
  Problem.prototype.restart = function () {
    this.clearTimers();
    this.history = [];
    this.node = 0;
    this.pendingPromotion = null;
    this.promotion.hidden = true;
    this.hintText.hidden = true;
    this.solved = false;
    this.nodeBoard = new Board(this.data.positions[0][0], 0, 1);
    this.showNode();
    this.status.textContent = this.solverName() + " to move and mate in " + this.data.depth + ".";
  };
  Problem.prototype.takeBack = function () {
    this.clearTimers();
    this.pendingPromotion = null;
    this.promotion.hidden = true;
    this.hintText.hidden = true;
    if (this.solved) {
      this.solved = false;
    } else if (this.history.length) {
      var entry = this.history.pop();
      this.node = entry.node;
      this.nodeBoard = entry.board;
    } else {
      return this.restart();
    }
    this.showNode();
    var left = this.data.depth - this.history.length;
    this.status.textContent = "Taken back. " + this.solverName() + " to mate in " + left + ".";
  };
  Problem.prototype.hint = function () {
    var square = this.data.positions[this.node][1];
    if (this.solved || !square) return;
    var piece = this.nodeBoard.pieceOn(square);
    this.hintText.textContent = "Hint: move the " + pieceNames[piece.toLowerCase()] + " on " +
                                square + ".";
    this.hintText.hidden = false;
  };
  Problem.prototype.moved = function (from, to) {
    var answers = this.data.positions[this.node][2];
    if (answers[from + to + "q"]) {
      // Nothing else moves until the piece is chosen (or the promotion cancelled).
      this.ground.set({movable: {color: undefined}});
      this.pendingPromotion = from + to;
      this.promotion.hidden = false;
      this.promotion.querySelector("button").focus();
      this.status.textContent = "Choose the piece to promote to.";
      return;
    }
    this.play(from + to);
  };
  Problem.prototype.play = function (key) {
    var self = this;
    var packed = this.data.positions[this.node][2][key];
    if (!packed) return this.showNode("");
    var answer = packed.split("|");
    this.clearTimers();
    this.hintText.hidden = true;
    var number = this.number();
    var san = answer[1];
    var afterMove = this.nodeBoard.after(answer[2]);
    var check = /[+#]$/.test(san);
    this.show(afterMove, keySquares(key), check, false);
    if (answer[0] === "s") {
      this.solved = true;
      this.status.textContent = number + san + " Solved!";
      if (!this.everSolved) {
        this.everSolved = true;
        this.element.classList.add("solved");
        showSolvedCount();
      }
      return;
    }
    var reply = answer[3], replySan = answer[4];
    var afterReply = reply ? afterMove.after(answer[5]) : afterMove;
    if (answer[0] === "r") {
      this.status.textContent = number + san + "!";
      this.later(replyDelay, function () {
        self.history.push({node: self.node, board: self.nodeBoard, replySan: replySan,
                           replyMove: keySquares(reply)});
        self.node = Number(answer[6]);
        self.nodeBoard = afterReply;
        self.showNode();
        var left = self.data.depth - self.history.length;
        self.status.textContent = number + san + "! " + replySan + ". " + self.solverName() +
                                  " to mate in " + left + ".";
      });
      return;
    }
    var sentence = number + san + "? " + (replySan ? replySan + "! " : "") +
                   reasons[Number(answer[6])];
    this.status.textContent = sentence + ".";
    if (reply) {
      this.later(replyDelay, function () {
        self.show(afterReply, keySquares(reply), /[+#]$/.test(replySan), false);
      });
    }
    this.later(takeBackDelay, function () {
      self.showNode();
      self.status.textContent = sentence + ". Taken back: try again.";
    });
  };

  var data = JSON.parse(document.getElementById("problem-data").textContent);
  var reasons = data.reasons;
  var elements = document.querySelectorAll(".problem");
  for (var i = 0; i < elements.length; i++) problems.push(new Problem(elements[i], data.problems[i]));
  showSolvedCount();
  // A board is made playable when it comes within a screen or so of the view: a page of a
  // thousand problems opens at once, and a board is ready before it can be reached.
  var observer = new IntersectionObserver(function (entries) {
    entries.forEach(function (entry) {
      if (!entry.isIntersecting) return;
      observer.unobserve(entry.target);
      problems[Number(entry.target.dataset.number) - 1].attach();
    });
  }, {rootMargin: "1200px 0px"});
  problems.forEach(function (p) { observer.observe(p.element); });
  document.body.classList.add("ready");
})();
