/*
 * Parses atlas texts and compares the pages and regions with tables of expected values. One layout
 * is written in two syntaxes that must give the same result, and malformed texts must leave an
 * error, no pages or regions, and no memory held. No texture loader is passed, so the tests need
 * no image files and look at parsed values alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "spine/runtime/Atlas.h"
#include "tests/spine/runtime/CountingExtension.h"

namespace {

using spine::Atlas;
using spine::AtlasRegion;

// Opens with an empty line, which must not count as a page. "nine" leaves out rotate, orig, offset
// and index, so its expected values are the defaults: original size equal to size, no offset and
// index -1.
const char* oldSyntax =
    "\n"
    "page.png\n"
    "size: 64,32\n"
    "format: RGB565\n"
    "filter: Nearest,MipMapLinearNearest\n"
    "repeat: x\n"
    "plain\n"
    "  rotate: false\n"
    "  xy: 2, 4\n"
    "  size: 10, 6\n"
    "  orig: 10, 6\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "turned\n"
    "  rotate: true\n"
    "  xy: 16, 0\n"
    "  size: 8, 12\n"
    "  orig: 12, 14\n"
    "  offset: 1, 2\n"
    "  index: 5\n"
    "nine\n"
    "  xy: 40, 8\n"
    "  size: 8, 8\n"
    "  split: 1, 2, 3, 4\n"
    "  pad: 0, 1, 0, 1\n";

// Here bounds joins xy and size, and offsets joins offset and orig. "turned" has its rotate last,
// so the texture coordinates can only be settled once the region's lines have been read.
const char* newSyntax =
    "page.png\n"
    "\tsize: 64, 32\n"
    "\tformat: RGB565\n"
    "\tfilter: Nearest, MipMapLinearNearest\n"
    "\trepeat: x\n"
    "\tpma: true\n"
    "plain\n"
    "\tbounds: 2, 4, 10, 6\n"
    "turned\n"
    "\tindex: 5\n"
    "\tbounds: 16, 0, 8, 12\n"
    "\toffsets: 1, 2, 12, 14\n"
    "\trotate: 90\n"
    "nine\n"
    "\tbounds: 40, 8, 8, 8\n"
    "\tsplit: 1, 2, 3, 4\n"
    "\tpad: 0, 1, 0, 1\n"
    "upside\n"
    "\tbounds: 0, 16, 4, 8\n"
    "\trotate: 180\n"
    "left\n"
    "\tbounds: 8, 16, 4, 8\n"
    "\trotate: 270\n";

// The last four are shares of the 64 x 32 page. The rotate flag is true for a quarter turn either
// way, not for 180 degrees.
struct RegionCase {
    const char* name;
    int x, y, width, height, originalWidth, originalHeight;
    float offsetX, offsetY;
    int degrees;
    bool rotate;
    int index;
    float u, v, u2, v2;
};

// A turned region covers height x width of the page, so u2 and v2 swap their extents.
const RegionCase sharedRegions[] = {
    {"plain", 2, 4, 10, 6, 10, 6, 0, 0, 0, false, -1, 2 / 64.f, 4 / 32.f, 12 / 64.f, 10 / 32.f},
    {"turned", 16, 0, 8, 12, 12, 14, 1, 2, 90, true, 5, 16 / 64.f, 0, 28 / 64.f, 8 / 32.f},
    {"nine", 40, 8, 8, 8, 8, 8, 0, 0, 0, false, -1, 40 / 64.f, 8 / 32.f, 48 / 64.f, 16 / 32.f},
};
// Half a turn keeps the extents: 4 wide and 8 high from 0, 16 ends at 4, 24. At 270 degrees they
// swap: "left" covers 8 x 4 from 8, 16 and ends at 16, 20.
const RegionCase newOnlyRegions[] = {
    {"upside", 0, 16, 4, 8, 4, 8, 0, 0, 180, false, -1, 0, 16 / 32.f, 4 / 64.f, 24 / 32.f},
    {"left", 8, 16, 4, 8, 4, 8, 0, 0, 270, true, -1, 8 / 64.f, 16 / 32.f, 16 / 64.f, 20 / 32.f},
};

void expectRegion(Atlas& atlas, const RegionCase& c) {
    SCOPED_TRACE(c.name);
    AtlasRegion* r = atlas.findRegion(c.name);
    // Leaves only this helper when the region is missing; the test goes on with the next one.
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(c.x, r->x);
    EXPECT_EQ(c.y, r->y);
    EXPECT_EQ(c.width, r->width);
    EXPECT_EQ(c.height, r->height);
    EXPECT_EQ(c.originalWidth, r->originalWidth);
    EXPECT_EQ(c.originalHeight, r->originalHeight);
    EXPECT_EQ(c.offsetX, r->offsetX);
    EXPECT_EQ(c.offsetY, r->offsetY);
    EXPECT_EQ(c.degrees, r->degrees);
    EXPECT_EQ(c.rotate, r->rotate);
    EXPECT_EQ(c.index, r->index);
    EXPECT_FLOAT_EQ(c.u, r->u);
    EXPECT_FLOAT_EQ(c.v, r->v);
    EXPECT_FLOAT_EQ(c.u2, r->u2);
    EXPECT_FLOAT_EQ(c.v2, r->v2);
    // Holds for atlases whose regions lie on the first page, as those of both texts do.
    EXPECT_EQ(atlas.getPages()[0], r->page);
}

TEST(Atlas, BothSyntaxesGiveTheSamePagesAndRegions) {
    const char* texts[] = {oldSyntax, newSyntax};
    for (const char* text : texts) {
        SCOPED_TRACE(text == oldSyntax ? "3.8 syntax" : "newer syntax");
        Atlas atlas(text, (int)std::strlen(text), "dir", nullptr);
        ASSERT_TRUE(atlas.getError().isEmpty()) << atlas.getError().buffer();
        ASSERT_EQ(1u, atlas.getPages().size());
        spine::AtlasPage& page = *atlas.getPages()[0];
        EXPECT_STREQ("page.png", page.name.buffer());
        // The directory is joined with a slash for the texture path, while the name stays as
        // written.
        EXPECT_STREQ("dir/page.png", page.texturePath.buffer());
        EXPECT_EQ(64, page.width);
        EXPECT_EQ(32, page.height);
        EXPECT_EQ(spine::Format_RGB565, page.format);
        EXPECT_EQ(spine::TextureFilter_Nearest, page.minFilter);
        EXPECT_EQ(spine::TextureFilter_MipMapLinearNearest, page.magFilter);
        // "repeat: x" repeats across and leaves the other direction clamped.
        EXPECT_EQ(spine::TextureWrap_Repeat, page.uWrap);
        EXPECT_EQ(spine::TextureWrap_ClampToEdge, page.vWrap);
        // The old text has no pma line, so the flag must stay false there.
        EXPECT_EQ(text == newSyntax, page.pma);
        for (const RegionCase& c : sharedRegions) expectRegion(atlas, c);
        AtlasRegion* nine = atlas.findRegion("nine");
        ASSERT_EQ(4u, nine->splits.size());
        EXPECT_EQ(3, nine->splits[2]);
        ASSERT_EQ(4u, nine->pads.size());
        EXPECT_EQ(1, nine->pads[3]);
    }
    // The 180 and 270 degree regions stand only in the newer text, so they are checked apart from
    // the shared ones.
    Atlas newer(newSyntax, (int)std::strlen(newSyntax), "", nullptr);
    for (const RegionCase& c : newOnlyRegions) expectRegion(newer, c);
}

TEST(Atlas, PagesSeparatedByBlankLines) {
    const char* text = "a.png\nsize: 8,8\nr1\nxy: 0,0\nsize: 4,4\n\nb.png\nsize: 16,16\nr2\nbounds: 4,4,4,4\n";
    Atlas atlas(text, (int)std::strlen(text), "", nullptr);
    ASSERT_TRUE(atlas.getError().isEmpty());
    ASSERT_EQ(2u, atlas.getPages().size());
    EXPECT_EQ(atlas.getPages()[1], atlas.findRegion("r2")->page);
    // 4 over the second page's width of 16; with the first page's 8 it would be 0.5.
    EXPECT_FLOAT_EQ(0.25f, atlas.findRegion("r2")->u);
}

struct BadAtlasCase {
    const char* name;
    const char* text;
};

// In the last case a page and a first region have been read by the time the second region fails,
// and these must be dropped as well.
TEST(Atlas, BadLinesLeaveAnEmptyAtlasWithAnErrorAndNoLeak) {
    const BadAtlasCase cases[] = {
        {"size not a number", "p.png\nsize: 8,x\n"},
        {"size with one value", "p.png\nsize: 8\n"},
        {"unknown filter", "p.png\nfilter: Blurry,Linear\n"},
        {"unknown format", "p.png\nformat: RGB999\n"},
        {"unknown repeat", "p.png\nrepeat: sideways\n"},
        {"bad pma", "p.png\npma: maybe\n"},
        {"bounds with three values", "p.png\nsize: 8,8\nr\nbounds: 1,2,3\n"},
        {"negative size", "p.png\nsize: 8,8\nr\nsize: -1, 4\n"},
        {"rotate by 45", "p.png\nsize: 8,8\nr\nrotate: 45\n"},
        {"huge number", "p.png\nsize: 8,8\nr\nxy: 99999999999999999, 0\n"},
        {"index not a number", "p.png\nsize: 8,8\nr\nindex: one\n"},
        {"second region fails", "p.png\nsize: 8,8\nr\nxy: 0,0\ns\nxy: 0\n"},
    };
    for (const BadAtlasCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh count for each text; the inner scope destroys the atlas before the blocks are
        // counted.
        kite::test::CountingExtension counting;
        {
            Atlas atlas(c.text, (int)std::strlen(c.text), "", nullptr);
            EXPECT_FALSE(atlas.getError().isEmpty());
            EXPECT_EQ(0u, atlas.getPages().size());
            EXPECT_EQ(0u, atlas.getRegions().size());
        }
        EXPECT_EQ(0u, counting.liveBlocks());
    }
}

TEST(Atlas, MissingFileGivesAnError) {
    // The String picks the constructor that reads a file; the others here pass the text itself.
    Atlas atlas(spine::String("no/such/file.atlas"), nullptr);
    EXPECT_FALSE(atlas.getError().isEmpty());
    EXPECT_EQ(0u, atlas.getPages().size());
}

}  // namespace
