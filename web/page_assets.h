#pragma once

// The script and styles the HTML page inlines, generated at build time (web/embed_assets.cmake):
// the board (chessground, GPL-3.0-or-later) as a plain script defining Chessground, its styles
// with the pieces as embedded images, and the page's own script and styles.
extern const char* const page_asset_board_script;
extern const char* const page_asset_board_css;
extern const char* const page_asset_page_js;
extern const char* const page_asset_page_css;
