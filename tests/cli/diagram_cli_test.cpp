#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/cli/tool_runner.h"

using namespace tool_test;

namespace {

// Sum of the channel differences between two colours.
int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

}  // namespace

// The centre of an empty light and dark square shows its colour; a square with a piece shows
// the piece's black outline and white body.
TEST(DiagramCommand, PngShowsSquaresAndPieces) {
    const std::string png = temp_path("diagram.png");
    const ToolRun run =
        run_tool({"diagram", "--size", "416", "--output", png, "k7/8/2K5/8/6p1/8/3R4/2N5 w - -"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(416, 416));

    // The board fills the image but for a margin and the label band; find it by its corners:
    // the leftmost and lowest pixels of square colour.
    const QColor light(240, 217, 181), dark(181, 136, 99);
    int left = -1, bottom = -1, right = -1;
    for (int x = 0; x < image.width() && left < 0; ++x)
        if (distance(image.pixelColor(x, image.height() / 2), dark) < 30 ||
            distance(image.pixelColor(x, image.height() / 2), light) < 30)
            left = x;
    for (int x = image.width() - 1; x >= 0 && right < 0; --x)
        if (distance(image.pixelColor(x, image.height() / 2), dark) < 30 ||
            distance(image.pixelColor(x, image.height() / 2), light) < 30)
            right = x;
    for (int y = image.height() - 1; y >= 0 && bottom < 0; --y)
        if (distance(image.pixelColor(image.width() / 2, y), dark) < 30 ||
            distance(image.pixelColor(image.width() / 2, y), light) < 30)
            bottom = y;
    ASSERT_GT(left, 0);
    const double square = (right - left + 1) / 8.0;
    auto centre = [&](const char* name) {
        const int file = name[0] - 'a', rank = name[1] - '1';
        return QPoint(static_cast<int>(left + (file + 0.5) * square),
                      static_cast<int>(bottom + 1 - (rank + 0.5) * square));
    };
    EXPECT_LT(distance(image.pixelColor(centre("a1")), dark), 10);
    EXPECT_LT(distance(image.pixelColor(centre("h1")), light), 10);
    EXPECT_LT(distance(image.pixelColor(centre("e4")), light), 10);
    EXPECT_LT(distance(image.pixelColor(centre("e5")), dark), 10);

    // A piece's square holds black (its outline or body), and no square colour right at its
    // centre.
    const int reach = static_cast<int>(square / 3);
    for (const char* piece : {"a8", "c6", "g4", "d2", "c1"}) {
        const QPoint c = centre(piece);
        int black = 0, square_coloured = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                black += distance(image.pixelColor(c + QPoint(dx, dy)), Qt::black) < 60;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor colour = image.pixelColor(c + QPoint(dx, dy));
                square_coloured += distance(colour, light) < 20 || distance(colour, dark) < 20;
            }
        EXPECT_GT(black, 10) << piece;
        EXPECT_EQ(square_coloured, 0) << piece;
    }
}

TEST(DiagramCommand, SvgKeepsLabelsAsTextAndRefusesOtherNames) {
    const std::string svg = temp_path("diagram.svg");
    const ToolRun run = run_tool({"diagram", "--output", svg, "k7/8/2K5/8/8/8/8/8 w - -"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = file_text(svg);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find(">a</text>"), std::string::npos);
    EXPECT_NE(text.find(">8</text>"), std::string::npos);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"diagram", "--output", temp_path("d.jpg"),
                                   "8/8/8/8/8/8/8/K6k w - -"},
          {"diagram", "--size", "10", "--output", svg, "8/8/8/8/8/8/8/K6k w - -"},
          {"diagram", "--output", svg, "not a position"}}) {
        const ToolRun refused = run_tool(args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("vornisk-cli: diagram:"), std::string::npos) << refused.err;
    }
}

// vornisk-cli hands book and diagram to the drawing program beside it; alone, it says that
// this program is missing instead of failing some other way, and writes nothing.
TEST(DiagramCommand, WithoutTheDrawingProgramSaysSoAndWritesNothing) {
    const std::filesystem::path folder = temp_path("alone");
    std::filesystem::create_directories(folder);
    const std::filesystem::path tool = folder / "vornisk-cli";
    std::filesystem::copy_file(VORNISK_CLI_PATH, tool,
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path png = folder / "d.png", err = folder / "err";
    // Quoted for the shell; temp_path names hold no quote.
    std::string command = "'";
    for (const std::string& part :
         {tool.string(), std::string("' diagram --output '"), png.string(),
          std::string("' '8/8/8/8/8/8/8/K6k w - -' 2>'"), err.string(), std::string("'")})
        command += part;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(file_text(err.string()),
              "vornisk-cli: diagram: vornisk-cli-paper, which draws, is not installed beside "
              "vornisk-cli\n");
    EXPECT_FALSE(std::filesystem::exists(png));
}
