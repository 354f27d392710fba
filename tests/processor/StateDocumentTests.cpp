/*
 * Tests isCompleteDocument and isFiniteNumber. isCompleteDocument accepts text holding exactly one
 * closed root element, with only whitespace, comments, processing instructions, or a leading
 * declaration and DOCTYPE around it. isFiniteNumber accepts a decimal number, optionally signed
 * and padded with whitespace, whose value does not overflow a float.
 */
#include "processor/StateDocument.h"

#include <gtest/gtest.h>

TEST (StateDocument, CompleteDocuments)
{
    struct Case
    {
        const char* text;
        bool complete;
    };

    // Markup inside comments, CDATA, processing instructions, quoted attribute values and a
    // DOCTYPE's internal subset must not count as tags. End tag names are case-sensitive. CDATA
    // outside the root, a DOCTYPE after it, or text around it makes the document incomplete.
    const Case cases[] {
        { R"(<?xml version="1.0"?> <A x="1"><B y="2"/></A>)", true },
        { "<A/>", true },
        { " \n<A></A>\n ", true },
        { "<!-- a <comment> --><A><!-- </A> --></A><!-- after -->", true },
        { "<!DOCTYPE A [ <!ELEMENT A ANY> ]><A/>", true },
        { "<A><B>text with > in it</B><![CDATA[ </A> ]]></A>", true },
        { R"(<A x="a > b" y='/>'></A>)", true },
        { "<A><?pi </A> ?></A ><?after?>", true },

        { "", false },
        { "   ", false },
        { "<?xml version=\"1.0\"?>", false },
        { "<A", false },
        { "<A x=\"1\"", false },
        { "<A x=\"1>", false },
        { "<A>", false },
        { "<A></A", false },
        { "<A><B/>", false },
        { "<A><B></A>", false },
        { "<A><B></A></B>", false },
        { "<A></a>", false },
        { "<A/><A/>", false },
        { "<A/>x", false },
        { "x<A/>", false },
        { "<A><!-- </A>", false },
        { "<A><![CDATA[ </A>", false },
        { "<A></A><!-- ", false },
        { "<!DOCTYPE A [ <A/>", false },
        { "<A/><!DOCTYPE A>", false },
        { "<![CDATA[x]]><A/>", false },
        { "< A/>", false },
        { "<A></>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateDocument::isCompleteDocument (juce::String (c.text).getCharPointer()), c.complete) << c.text;
}

TEST (StateDocument, FiniteNumbers)
{
    // 1e-400 underflows yet counts as finite, and 3.4E+38 fits in a float while 3.5e38 and 1e39 do
    // not.
    for (const char* text : { "0", "-0", "0.0", "20000.0", "-18", "+2.5", ".5", "5.", "1e-05", "9.99999974737875e-5",
                              "3.4E+38", " 0.25\t", "1e-400" })
        EXPECT_TRUE (StateDocument::isFiniteNumber (text)) << text;

    for (const char* text : { "", " ", "nan", "NaN", "inf", "-inf", "infinity", "abc", "1.5abc", "1 2", "0x10",
                              ".", "-", "e5", "1e", "1e+", "--1", "1,5", "3.5e38", "1e39", "1e400" })
        EXPECT_FALSE (StateDocument::isFiniteNumber (text)) << text;
}
