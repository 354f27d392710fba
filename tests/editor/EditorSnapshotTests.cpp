/*
 * Renders the channel editor to images and checks their pixels: each layout's background under a
 * grain texture, the caption in the bottom-right corner, slider corners that show the bare
 * background, a texture drawn at one texel per physical pixel, and a texture that fails to decode
 * being skipped. Small helpers average, count and compare pixels over rectangles. The inspector
 * reaches into the editor to replace the texture and to list the visible controls. Each snapshot
 * of the first test is also written out as a PNG, so a failing run leaves an image to look at.
 */
#include "helpers/ChannelAudioProcessorEditorInspector.h"

#include <gtest/gtest.h>

namespace
{
juce::Image snapshot (ChannelAudioProcessorEditor& editor)
{
    // Scale 1 gives one image pixel per component pixel, so every rectangle below is in editor
    // coordinates; true includes the child components.
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

/** Mean colour of an area, channel by channel. */
juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> area)
{
    // Sums in double and rounds to the nearest value with the +0.5 at the end; for a 40 x 30 patch
    // n is 1200.
    double r = 0, g = 0, b = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
        }
    const auto n = static_cast<double> (area.getWidth() * area.getHeight());
    return juce::Colour (static_cast<juce::uint8> (r / n + 0.5), static_cast<juce::uint8> (g / n + 0.5), static_cast<juce::uint8> (b / n + 0.5));
}

// Counts the pixels in area that satisfy predicate; callers use it for "some" checks (grain,
// caption) and for "all" checks (40 * 30 for a plain patch).
int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> predicate)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += predicate (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// Each channel must be strictly above 200, and alpha is ignored; this is how the caption's text
// pixels are found.
bool isNearlyWhite (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }

// Alpha is ignored; for example, (10, 20, 30) against (15, 20, 0) gives 30.
int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
}

// The old file is deleted first because juce::FileOutputStream appends to an existing file.
// ASSERT_TRUE in a void helper returns only from this helper, not from the calling test.
void saveArtifact (const juce::Image& image, const juce::String& fileName)
{
    const juce::File folder (QUENFOLD_TEST_ARTIFACTS_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

// Free of controls and labels in both layouts: the top margin.
const juce::Rectangle<int> firstMarginPatch { 5, 5, 40, 30 };
// The offset is 300, the texture's width checked in EmbeddedTextureIsAFaintBlueGrain, so both
// patches sample the same texels.
const juce::Rectangle<int> secondTilePatch { 305, 5, 40, 30 }; // the next copy of the texture
} // namespace

TEST (EditorSnapshot, BackgroundTextureCaptionAndCleanSliderCorners)
{
    // One case per layout: liveMode 0 and 1, each with its own expected background and artifact
    // name.
    struct Case { float liveMode; juce::Colour background; const char* artifact; };
    const Case cases[] = {
        { 0.0f, juce::Colour (0xff2d6ae0u), "editor-full-layout.png" },
        { 1.0f, juce::Colour (0xff000000u), "editor-live-layout.png" },
    };

    for (const auto& c : cases)
    {
        // Tags every failure with the artifact name, so the matching PNG can be found.
        SCOPED_TRACE (c.artifact);
        ChannelAudioProcessor processor;
        // Set before the editor is constructed, so the snapshot is of the layout this value
        // selects.
        setNormalisedParameter (processor, "liveMode", c.liveMode);
        ChannelAudioProcessorEditor editor (processor);
        ChannelAudioProcessorEditorInspector inspector (editor);

        const auto image = snapshot (editor);
        saveArtifact (image, c.artifact);

        // The scheme's background under a faint grain, in every copy of the tile.
        for (const auto& patch : { firstMarginPatch, secondTilePatch })
        {
            // The mean stays within 30 per channel of the background, so the grain only shifts the
            // colour a little.
            EXPECT_LE (largestChannelDifference (meanColour (image, patch), c.background), 30);
            const auto first = image.getPixelAt (patch.getX(), patch.getY());
            // At least one pixel differs from the patch's first pixel, so a texture is drawn and
            // not a flat fill.
            EXPECT_GT (countPixels (image, patch, [first] (juce::Colour p) { return p != first; }), 0) << "no grain";
        }

        // The caption stands in the bottom-right corner, 5 pixels in, over the texture.
        const auto w = editor.getWidth(), h = editor.getHeight();
        // The box ends 5 pixels from the right and bottom edges (w - 170 + 165 = w - 5). More than
        // 50 near-white pixels there means the caption is drawn.
        EXPECT_GT (countPixels (image, { w - 170, h - 25, 165, 20 }, isNearlyWhite), 50);
        // No near-white pixel in the last 4 columns or rows, so the caption keeps its inset.
        EXPECT_EQ (countPixels (image, { w - 4, 0, 4, h }, isNearlyWhite), 0);
        EXPECT_EQ (countPixels (image, { 0, h - 4, w, 4 }, isNearlyWhite), 0);
        EXPECT_EQ (countPixels (image, firstMarginPatch, isNearlyWhite), 0);

        // Without the grain the background is exact, and every slider's corner
        // shows it: the rounded shapes leave the corners alone and no outline is drawn.
        inspector.setTexture ({});
        const auto plain = snapshot (editor);
        // All 1200 pixels of the margin equal the background exactly.
        EXPECT_EQ (countPixels (plain, firstMarginPatch, [&c] (juce::Colour p) { return p == c.background; }), 40 * 30);
        for (auto* control : inspector.visibleControls())
        {
            const auto bounds = control->slider->getBounds();
            // Right and bottom edges are exclusive in juce::Rectangle, so 1 is subtracted to land
            // on the slider's last column and row.
            for (const auto corner : { bounds.getTopLeft(), bounds.getTopRight() - juce::Point<int> (1, 0),
                                       bounds.getBottomLeft() - juce::Point<int> (0, 1), bounds.getBottomRight() - juce::Point<int> (1, 1) })
            {
                // A square's top corners lie under its name label, which is highlighted
                // when the parameter is away from its default ("liveMode" in the live layout).
                const auto labelBackground = control->nameLabel->findColour (juce::Label::backgroundColourId);
                // Only an opaque label background replaces the expected colour; a transparent one
                // lets the editor's background show through.
                const auto underLabel = control->nameLabel->getBounds().contains (corner) && labelBackground.isOpaque();
                const auto expected = underLabel ? labelBackground : c.background;
                EXPECT_EQ (plain.getPixelAt (corner.x, corner.y), expected) << control->parameterID << " at " << corner.toString();
            }
        }
    }
}

// At scale 2 the image is twice as wide, yet the top-left margin must match the scale-1 image
// pixel for pixel. That holds only if the texture is drawn at one texel per image pixel and is not
// stretched with the editor.
TEST (EditorSnapshot, TextureKeepsOnePixelPerPhysicalPixelAtAnyScale)
{
    ChannelAudioProcessor processor;
    ChannelAudioProcessorEditor editor (processor);

    // At a scale of 2 the same 300 x 300 grain covers a quarter of the editor's
    // area, so the first physical pixels of both snapshots match one for one.
    const auto single = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto doubled = editor.createComponentSnapshot (editor.getLocalBounds(), true, 2.0f);
    // Stops the test here if the scaled image did not double, since the pixel comparison relies on
    // it.
    ASSERT_EQ (doubled.getWidth(), 2 * single.getWidth());

    int differing = 0;
    for (int y = firstMarginPatch.getY(); y < firstMarginPatch.getBottom(); ++y)
        for (int x = firstMarginPatch.getX(); x < firstMarginPatch.getRight(); ++x)
            differing += single.getPixelAt (x, y) != doubled.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

// A null texture must be skipped: the margin is then exactly the default layout's background, and
// the caption is still drawn.
TEST (EditorSnapshot, UndecodableTextureIsLeftOut)
{
    ChannelAudioProcessor processor;
    ChannelAudioProcessorEditor editor (processor);
    ChannelAudioProcessorEditorInspector inspector (editor);

    const char notAnImage[] = "no image format knows these bytes";
    const auto broken = juce::ImageCache::getFromMemory (notAnImage, sizeof (notAnImage));
    // getFromMemory yields a null Image when no format decodes the bytes; asserting this makes
    // sure the editor is really given a null texture.
    ASSERT_TRUE (broken.isNull());
    inspector.setTexture (broken);

    const auto image = snapshot (editor);
    // A default processor shows the full layout, the same background as the liveMode 0 case above.
    const auto background = juce::Colour (0xff2d6ae0u);
    EXPECT_EQ (countPixels (image, firstMarginPatch, [background] (juce::Colour p) { return p == background; }), 40 * 30);
    EXPECT_GT (countPixels (image, { editor.getWidth() - 170, editor.getHeight() - 25, 165, 20 }, isNearlyWhite), 50);
}

TEST (EditorSnapshot, EmbeddedTextureIsAFaintBlueGrain)
{
    ChannelAudioProcessor processor;
    ChannelAudioProcessorEditor editor (processor);
    const auto& texture = ChannelAudioProcessorEditorInspector (editor).texture();

    ASSERT_TRUE (texture.isValid());
    EXPECT_EQ (texture.getWidth(), 300);
    EXPECT_EQ (texture.getHeight(), 300);
    EXPECT_TRUE (texture.hasAlphaChannel());

    // Counts over all 90 000 texels; the mean alpha divides the alpha sum by 300 * 300.
    int transparent = 0, notBlue = 0, tooStrong = 0;
    double alphaSum = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const auto p = texture.getPixelAt (x, y);
            alphaSum += p.getAlpha();
            transparent += p.getAlpha() == 0 ? 1 : 0;
            // Only texels with some alpha must have a full blue channel; fully transparent texels
            // may hold any colour.
            notBlue += (p.getAlpha() > 0 && p.getBlue() != 255) ? 1 : 0;
            tooStrong += p.getAlpha() > 57 ? 1 : 0;
        }

    EXPECT_EQ (notBlue, 0);
    EXPECT_EQ (tooStrong, 0);
    EXPECT_EQ (transparent, 561);
    EXPECT_NEAR (alphaSum / (300.0 * 300.0), 23.0, 1.0);
}
