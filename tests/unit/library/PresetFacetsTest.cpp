/*
 * Checks the editable value lists for genre and character, which combine fixed built-in values
 * with the user's custom and hidden ones. The lists are stored as semicolon-separated settings and
 * cleaned up on the way in and out. An edit takes two steps: validation sorts the typed name into
 * a kind without touching the lists, and applying that result changes them. The last part renames
 * a value inside the raw text of a preset. Matching ignores case throughout.
 */
#include "LibraryTestUtils.h"
#include "library/FenkPresetFacets.h"
#include "library/FenkUserSettings.h"

#include <gtest/gtest.h>

namespace
{
using namespace FenkPresetFacets;

// Turns order, spelling and number of entries into one string, so a single comparison covers all
// three.
juce::String joined (const juce::StringArray& a)
{
    return a.joinIntoString ("|");
}

Lists lists (const juce::StringArray& custom, const juce::StringArray& hidden)
{
    return { custom, hidden };
}
} // namespace

TEST (PresetFacets, LoadNormalisesStoredLists)
{
    fenktest::TempFolder t;
    FenkUserSettings settings (t.folder.getChildFile ("Fenk.settings"), {});
    // Entries are trimmed, blank ones are dropped, and the later Zouk falls away because zouk came
    // first and keeps its spelling.
    settings.setValue ("presetGenresCustom", " zouk ;techno;Afro; ;Zouk;ambient house");
    settings.setValue ("presetGenresHidden", "house;Nonsense;HOUSE;Pop");

    const auto genreLists = load (settings, genre);
    EXPECT_EQ (joined (genreLists.custom), "Afro|ambient house|zouk");   // built-in "Techno" dropped, sorted
    EXPECT_EQ (joined (genreLists.hidden), "House|Pop");                 // built-in spelling, unknown dropped

    const auto visible = visibleValues (builtInValues (genre), genreLists);
    EXPECT_FALSE (visible.contains ("House"));
    EXPECT_EQ (visible[visible.size() - 1], "zouk");
    // 16 built-in values, less the 2 hidden, plus the 3 custom ones.
    EXPECT_EQ (visible.size(), 16 - 2 + 3);

    // Character is kept apart; a settings object without a file reads empty.
    EXPECT_TRUE (load (settings, character).custom.isEmpty());
    FenkUserSettings none (juce::File(), {});
    EXPECT_TRUE (load (none, genre).custom.isEmpty());

    // Saving cleans up by the same rules as loading: of the three custom names one is left, and
    // the hidden one takes the built-in spelling.
    save (settings, character, lists ({ "Gritty", "dark", "Airy" }, { "metallic" }));
    EXPECT_EQ (settings.getString ("presetCharacterCustom"), "Gritty");
    EXPECT_EQ (settings.getString ("presetCharacterHidden"), "Metallic");
    save (settings, character, {});
    EXPECT_EQ (settings.getString ("presetCharacterCustom"), "");
}

TEST (PresetFacets, ValidateNewValue)
{
    const auto builtIn = builtInValues (genre);
    const auto current = lists ({ "Zouk", "Afro" }, { "House" });

    // An empty oldValue means a new value is being added; otherwise the typed name is to replace
    // that one.
    struct Case
    {
        juce::String typed, oldValue;
        EditKind kind;
        juce::String value, message;
    };
    // A conflict message quotes the spelling in the list, not the one typed. The length limit
    // includes 24 itself. A hidden built-in gives different results: adding it brings it back,
    // while renaming a custom value to it is refused.
    const Case cases[] = {
        { "", {}, empty, {}, "Enter a name." },
        { juce::String::repeatedString ("x", 24), {}, add, juce::String::repeatedString ("x", 24), {} },
        { juce::String::repeatedString ("x", 25), {}, tooLong, {}, "Names can be at most 24 characters." },
        { "a;b", {}, badCharacter, {}, "Names cannot contain a semicolon or a comma." },
        { "a,b", {}, badCharacter, {}, "Names cannot contain a semicolon or a comma." },
        { "  Baile  ", {}, add, "Baile", {} },
        { "zouk", {}, conflict, {}, "\"Zouk\" is already in the list." },
        { "zouk", "Afro", conflict, {}, "\"Zouk\" is already in the list." },
        { "ZOUK", "Zouk", add, "ZOUK", {} },            // renaming a custom value to itself in other case
        { "techno", {}, conflict, {}, "\"Techno\" is already in the list." },
        { "house", {}, show, "House", {} },             // ADD of a hidden built-in un-hides it
        { "house", "Zouk", conflict, {}, "\"House\" is a hidden built-in. Use SHOW HIDDEN to bring it back." },
    };
    for (const auto& c : cases)
    {
        const auto edit = validateNewValue (c.typed, builtIn, current, c.oldValue);
        EXPECT_EQ (edit.kind, c.kind) << c.typed;
        EXPECT_EQ (edit.value, c.value) << c.typed;
        EXPECT_EQ (edit.message, c.message) << c.typed;
    }
}

TEST (PresetFacets, ApplyEditAndValuesInUse)
{
    const auto builtIn = builtInValues (genre);
    auto current = lists ({ "Zouk" }, { "House", "Pop" });

    // Gives the show kind, so applying it takes House out of the hidden list and returns the
    // built-in spelling.
    auto edit = validateNewValue ("HOUSE", builtIn, current, {});
    EXPECT_EQ (applyEdit (builtIn, current, edit), "House");
    EXPECT_EQ (joined (current.hidden), "Pop");

    edit = validateNewValue ("afro", builtIn, current, {});
    EXPECT_EQ (applyEdit (builtIn, current, edit), "afro");
    // The list stays sorted without regard to case; a plain character sort would put the capital Z
    // first.
    EXPECT_EQ (joined (current.custom), "afro|Zouk");

    // A snapshot of both lists, to prove that applying a refused edit returns an empty string and
    // changes nothing.
    const auto before = joined (current.custom) + "/" + joined (current.hidden);
    edit = validateNewValue ("a;b", builtIn, current, {});
    EXPECT_EQ (applyEdit (builtIn, current, edit), "");
    EXPECT_EQ (joined (current.custom) + "/" + joined (current.hidden), before);

    // Returns just the values neither list knows: zouk is custom and techno is built in. The blank
    // is dropped, and baile repeats the trimmed Baile.
    EXPECT_EQ (joined (valuesInUse (builtIn, current.custom, { "zouk", " Baile ", "techno", "", "baile", "Amapiano" })),
               "Amapiano|Baile");
}

TEST (PresetFacets, ReplaceValueKeepsEveryOtherByte)
{
    // The PARAM line is a decoy, holding the word genres and the value Techno outside the FenkMeta
    // element. The CRLF line ends must survive too.
    const juce::String text = "<?xml version=\"1.0\"?>\r\n<FENK>\r\n  <PARAM id=\"genres\" value=\"Techno\"/>\r\n"
                              "  <FenkMeta name=\"Pad\" genres=\"Ambient;Techno\" character=\"Dark\" type=\"Pad\"/>\r\n</FENK>\r\n";

    auto r = replaceValueInPresetText (text, genre, "techno", " Dub ");
    ASSERT_TRUE (r.changed);
    // The edited attribute is rewritten with "; " between values and the new name trimmed, while
    // the rest stays as it was.
    EXPECT_EQ (r.text, text.replace ("genres=\"Ambient;Techno\"", "genres=\"Ambient; Dub\""));

    // Renaming to a value already present merges the two instead of listing it twice.
    r = replaceValueInPresetText (text, genre, "Techno", "Ambient");
    ASSERT_TRUE (r.changed);
    EXPECT_TRUE (r.text.contains (" genres=\"Ambient\" character=\"Dark\""));

    r = replaceValueInPresetText (text, genre, "Techno", "R&B");
    ASSERT_TRUE (r.changed);
    EXPECT_TRUE (r.text.contains ("genres=\"Ambient; R&amp;B\""));

    r = replaceValueInPresetText (text, character, "dark", "Bright");
    ASSERT_TRUE (r.changed);
    // The genres attribute keeps its bare semicolon, because an attribute that is not edited is
    // not reformatted either.
    EXPECT_TRUE (r.text.contains ("genres=\"Ambient;Techno\" character=\"Bright\""));

    // Already in joined form, nothing matching, no element, single quotes.
    const juce::String joinedText = "<FENK><FenkMeta genres=\"Ambient; Dub\"/></FENK>";
    EXPECT_FALSE (replaceValueInPresetText (joinedText, genre, "dub", "Dub").changed);
    EXPECT_FALSE (replaceValueInPresetText (text, genre, "House", "Dub").changed);
    EXPECT_FALSE (replaceValueInPresetText ("<FENK/>", genre, "Techno", "Dub").changed);
    EXPECT_FALSE (replaceValueInPresetText ("<FENK><FenkMeta genres='Techno'/></FENK>", genre, "Techno", "Dub").changed);
    EXPECT_EQ (replaceValueInPresetText ("<FENK/>", genre, "Techno", "Dub").text, "<FENK/>");

    // An encoded value is decoded before matching.
    r = replaceValueInPresetText ("<FenkMeta genres=\"Drum &amp; Bass;Pop\"/>", genre, "Drum & Bass", "DnB");
    ASSERT_TRUE (r.changed);
    EXPECT_EQ (r.text, "<FenkMeta genres=\"DnB; Pop\"/>");
}
