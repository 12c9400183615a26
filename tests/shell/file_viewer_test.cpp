#include "shell/file_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tv/streams.h"

namespace {

class FileViewerTest : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;

    std::string fileWith(const std::string& content) {
        const std::string path = dir.file("read.me");
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::vector<std::string> linesOf(const TFileViewer& v) {
        std::vector<std::string> out;
        for (int i = 0; i < v.lines.getCount(); ++i)
            out.emplace_back(v.lines.at(i));
        return out;
    }
};

struct LinesCase {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
};

TEST_F(FileViewerTest, SplitsTheFileIntoLines) {
    const std::string longLine(1000, 'x');
    const std::vector<LinesCase> cases{
        {"empty file", "", {}},
        {"empty line inside", "one\n\ntwo\n", {"one", "", "two"}},
        {"last line without a line feed", "one\ntwo", {"one", "two"}},
        {"a lone line feed", "\n", {""}},
        {"carriage return before a line feed", "one\r\ntwo\r\n", {"one", "two"}},
        {"carriage return elsewhere is text", "a\rb\n\r", {"a\rb", "\r"}},
        {"a line longer than 256 characters is kept whole", longLine + "\nend", {longLine, "end"}},
        {"a line of exactly 257 characters", std::string(257, 'y') + "\n", {std::string(257, 'y')}},
        {"tabs go to the next stop of eight", "a\tb\n\tc\n", {"a       b", "        c"}},
        {"code page 437 bytes pass through", "\xC9\xCD\xBB\n", {"\xC9\xCD\xBB"}},
    };
    for (const LinesCase& c : cases) {
        TFileViewer v(TRect(0, 0, 20, 5), nullptr, nullptr, fileWith(c.content), nullptr);
        EXPECT_TRUE(v.valid(cmValid)) << c.what;
        EXPECT_EQ(linesOf(v), c.lines) << c.what;
    }
}

TEST_F(FileViewerTest, LimitsAreTheLongestLineAndTheLineCount) {
    TFileViewer v(TRect(0, 0, 20, 5), nullptr, nullptr,
                  fileWith("ab\n" + std::string(300, 'z') + "\nc"), nullptr);
    EXPECT_EQ(v.widthLimit, 300);
    EXPECT_EQ(v.heightLimit, 3);
    EXPECT_EQ(v.limit, (TPoint{300, 3}));
    EXPECT_EQ(v.path, dir.file("read.me"));
}

TEST_F(FileViewerTest, AFileThatCannotBeReadIsNotValid) {
    std::filesystem::create_directory(dir.file("a directory"));
    ASSERT_EQ(::mkfifo(dir.file("a fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(fileWith("secret\n"), dir.file("a link"));
    for (const std::string name : {"missing", "a directory", "a fifo", "a link"}) {
        TFileViewer v(TRect(0, 0, 20, 5), nullptr, nullptr, dir.file(name), nullptr);
        EXPECT_FALSE(v.valid(cmValid)) << name;
        EXPECT_EQ(v.lines.getCount(), 0) << name;
        EXPECT_EQ(v.limit, (TPoint{0, 0})) << name;
    }
}

TEST_F(FileViewerTest, AFileBeyondTheLimitShowsItsBeginningAndSaysItWasCut) {
    const struct {
        std::string content;
        std::vector<std::string> lines;
    } cases[] = {
        {std::string(2048, 'a'), {std::string(2048, 'a')}}, // exactly the limit
        {"one\ntwo\nthree\n" + std::string(3000, 'x'),
         {"one", "two", "three", std::string(2048 - 14, 'x'),
          "[Only the first 2 KiB of this file are shown.]"}},
    };
    for (const auto& c : cases) {
        TFileViewer v(TRect(0, 0, 20, 5), nullptr, nullptr, fileWith(c.content), nullptr, 2048);
        EXPECT_TRUE(v.valid(cmValid));
        EXPECT_EQ(linesOf(v), c.lines);
    }
}

TEST_F(FileViewerTest, TheFileIsReadOnceWhenTheViewerIsMade) {
    const std::string path = fileWith("first\n");
    TFileViewer v(TRect(0, 0, 20, 5), nullptr, nullptr, path, nullptr);
    fileWith("changed\nlater\n");
    EXPECT_EQ(linesOf(v), std::vector<std::string>{"first"});
}

TEST_F(FileViewerTest, StreamFormReadsTheFileAgain) {
    const std::string path = fileWith("one\ntwo\n");
    TFileViewer written(TRect(0, 0, 20, 5), nullptr, nullptr, path, nullptr);
    opstream os;
    written.write(os);

    fileWith("one\ntwo\nthree\n");
    TFileViewer back(nullptr);
    ipstream is(os.data());
    back.read(is);
    EXPECT_TRUE(is.good());
    EXPECT_TRUE(back.valid(cmValid));
    EXPECT_EQ(back.path, path);
    EXPECT_EQ(linesOf(back), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(FileViewerWindow, FillsTheGivenBoundsWithTheViewerInside) {
    test_support::ScratchDir dir;
    const std::string path = dir.file("read.me");
    std::ofstream(path) << "text\n";
    TFileViewerWindow w(TRect(0, 0, 80, 23), path, 3, nullptr);
    EXPECT_EQ(w.getBounds(), TRect(0, 0, 80, 23));
    EXPECT_EQ(w.title, path);
    EXPECT_EQ(w.number, 3);
    EXPECT_NE(w.options & ofTileable, 0);
    TFileViewer* viewer = nullptr;
    for (TView* v : w.subViews())
        if (auto* f = dynamic_cast<TFileViewer*>(v)) viewer = f;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getBounds(), TRect(1, 1, 79, 22));
    EXPECT_NE(viewer->hScrollBar, nullptr);
    EXPECT_NE(viewer->vScrollBar, nullptr);
}

} // namespace
