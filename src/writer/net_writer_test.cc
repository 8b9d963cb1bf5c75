/*
 * Tests the writer that turns a reduced net model back into a petri net XML document, copying
 * elements from the input document it was read from. Each test builds a NetModel from a name
 * table, adds arcs or merges nodes into aggregates, then calls write(). write() scans the input
 * with scan_for_writing and hands the scan, the model and a fixed date to write_reduced_document.
 * Results are compared on three channels: success, the standard-output text of member names
 * followed by any failure message, and the XML text. Failure cases run under both
 * TwoCores::never() and TwoCores::always() and must print the same either way.
 */
#include "writer/net_writer.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/test_status.h"
#include "base/version.h"
#include "reader/net_reader.h"
#include "reader/net_reader_for_testing.h"
#include "writer/net_writer_for_testing.h"

namespace marovel {
namespace {

// Result of one write. The xml text stays empty whenever the write fails, as the Failures test
// checks.
struct Written {
  bool ok;
  std::string out;  // standard output
  std::string xml;
};

// Writes `model` against the input document `input`, dated "DATE".
Written write(const std::string& input, const NetModel& model,
              TwoCores cores = {}) {
  // EXPECT_TRUE records a parse failure but does not stop the test, so the write still runs on
  // whatever the document holds.
  XmlDocument doc;
  EXPECT_TRUE(IsOk(load_xml_string(input, doc)));
  std::ostringstream out, xml;
  Written w;
  InputNet scanned;
  // write_reduced_document takes its elements from this scan, which indexes the document against
  // the model's name table, so the scan must come first.
  scan_for_writing(doc, model.names, scanned);
  const Status status =
      write_reduced_document(scanned, model, "DATE", out, xml, cores);
  w.ok = status.ok();
  // The member names come first, then the failure's message.
  w.out = out.str() + status.message();
  w.xml = xml.str();
  return w;
}

// Adds an arc of multiplicity `copies` from a place to a transition. It is recorded both in the
// place's out list and in the transition's in list, yet the writer emits it as a single edge. Both
// names must already be in the name table, since every lookup goes through id().
void arc(NetModel& m, std::string_view from_place, std::string_view to,
         uint64_t copies = 1) {
  m.p_map.at(m.id(from_place)).out.insert(m.t_map.id_of(m.id(to)), copies);
  m.t_map.at(m.id(to)).in.insert(m.p_map.id_of(m.id(from_place)), copies);
}

void merge(NetModel& m, std::string_view into,
           std::initializer_list<std::string_view> members) {
  // The tests' lists include `into` itself, so each node, the target too, is absorbed with
  // removed_lives_on set to true.
  for (std::string_view member : members)
    m.aggregates.absorb(m.id(into), m.id(member), /*removed_lives_on=*/true);
}

// Expected opening for full-document comparisons: the declaration, then an info block whose
// generatedate is the "DATE" passed by write() and whose generatedby is the version line.
const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<petrinet>\n"
    "  <info>\n"
    "    <generatedate>DATE</generatedate>\n"
    "    <generatedby>" MAROVEL_VERSION_LINE
    "</generatedby>\n"
    "    <author>ZR</author>\n"
    "  </info>\n";

// Five nodes merged into p1 leave one place. It keeps p1's own info, then gains an aggregates
// element holding each member's info in name order (p1, p2, p3, t1, t2), with nested markup
// re-indented. The emptied lists are written self-closing. Nothing goes to standard output, since
// no transition is merged.
TEST(NetWriterTest, ChainReducedToOnePlace) {
  const std::string input =
      "<petrinet><placelist>"
      "<place name=\"p3\"><info>third</info></place>"
      "<place name=\"p1\"><info>first</info></place>"
      "<place name=\"p2\"><info><b>second</b></info></place>"
      "</placelist><transitionlist>"
      "<transition name=\"t2\"><info/></transition>"
      "<transition name=\"t1\"><info>t-one</info></transition>"
      "</transitionlist><edgelist><e/></edgelist></petrinet>";
  NetModel model(NameTable{"p1", "p2", "p3", "t1", "t2"});
  model.p_map.at(model.id("p1"));
  merge(model, "p1", {"p1", "p2", "p3", "t1", "t2"});
  const Written w = write(input, model);
  ASSERT_TRUE(w.ok) << w.out;
  EXPECT_EQ(w.out, "");
  EXPECT_EQ(w.xml, std::string(kHeader) +
                       "  <placelist>\n"
                       "    <place name=\"p1\">\n"
                       "      <info>first</info>\n"
                       "      <aggregates>\n"
                       "        <info>first</info>\n"
                       "        <info>\n"
                       "          <b>second</b>\n"
                       "        </info>\n"
                       "        <info>third</info>\n"
                       "        <info>t-one</info>\n"
                       "        <info/>\n"
                       "      </aggregates>\n"
                       "    </place>\n"
                       "  </placelist>\n"
                       "  <transitionlist/>\n"
                       "  <edgelist/>\n"
                       "</petrinet>\n");
}

// Attribute order, leading text, comments and CDATA inside an element survive the copy. The
// <other> element, a second element named p, is dropped, and so is the comment between elements.
// Transitions and edges come out in name order. The t-to-q multiplicity of 4294967296, which is
// 2^32, shows that counts past 32 bits are written intact.
TEST(NetWriterTest, CopiesElementsWholeAndWritesOneEdgePerDistinctArc) {
  const std::string input =
      "<petrinet><placelist>"
      "<place z=\"1\" name=\"p\" a=\"2\">lead<!--c--><x/><![CDATA[ ]]></place>"
      "<other name=\"p\"><info>second p</info></other>"
      "<place name=\"q\"/><!-- no name -->"
      "</placelist><transitionlist>"
      "<transition name=\"u\"/><transition name=\"t\"/>"
      "</transitionlist><edgelist><e/></edgelist></petrinet>";
  NetModel model(NameTable{"p", "q", "t", "u"});
  arc(model, "p", "u", 3);
  arc(model, "p", "t");
  // arc() only goes from a place to a transition, so this transition-to-place arc is recorded on
  // both sides by hand.
  model.t_map.at(model.id("t"))
      .out.insert(model.p_map.id_of(model.id("q")), 4294967296);
  model.p_map.at(model.id("q"))
      .in.insert(model.t_map.id_of(model.id("t")), 4294967296);
  const Written w = write(input, model);
  ASSERT_TRUE(w.ok) << w.out;
  EXPECT_EQ(w.xml,
            std::string(kHeader) +
                "  <placelist>\n"
                "    <place z=\"1\" name=\"p\" a=\"2\">lead\n"
                "      <!--c-->\n"
                "      <x/>\n"
                "      <![CDATA[ ]]>\n"
                "    </place>\n"
                "    <place name=\"q\"/>\n"
                "  </placelist>\n"
                "  <transitionlist>\n"
                "    <transition name=\"t\"/>\n"
                "    <transition name=\"u\"/>\n"
                "  </transitionlist>\n"
                "  <edgelist>\n"
                "    <edge from=\"p\" to=\"t\" multiplicity=\"1\"/>\n"
                "    <edge from=\"p\" to=\"u\" multiplicity=\"3\"/>\n"
                "    <edge from=\"t\" to=\"q\" multiplicity=\"4294967296\"/>\n"
                "  </edgelist>\n"
                "</petrinet>\n");
}

// The place a and the dual-kind x are merged into transition t. The old aggregates element is kept
// and a new one is appended, with infos in name order. The member names, t included, are printed
// to standard output one per line in name order.
TEST(NetWriterTest, AggregatesOfBothKindsAndMemberNamesOfTransitions) {
  // x is a place and a transition: its transition's info is the one taken.
  const std::string input =
      "<petrinet><placelist>"
      "<p name=\"x\"><info>place x</info></p>"
      "<p name=\"a\"><info>place a</info></p>"
      "</placelist><transitionlist>"
      "<t name=\"x\"><info>transition x</info></t>"
      "<t name=\"t\"><info>transition t</info><aggregates>old</aggregates></t>"
      "</transitionlist><edgelist><e/></edgelist></petrinet>";
  NetModel model(NameTable{"a", "t", "x"});
  model.t_map.at(model.id("t"));
  merge(model, "t", {"t", "x", "a"});
  const Written w = write(input, model);
  ASSERT_TRUE(w.ok) << w.out;
  EXPECT_EQ(w.out, "a\nt\nx\n");
  EXPECT_NE(w.xml.find("    <t name=\"t\">\n"
                       "      <info>transition t</info>\n"
                       "      <aggregates>old</aggregates>\n"
                       "      <aggregates>\n"
                       "        <info>place a</info>\n"
                       "        <info>transition t</info>\n"
                       "        <info>transition x</info>\n"
                       "      </aggregates>\n"
                       "    </t>\n"),
            std::string::npos)
      << w.xml;
}

// The InputNet filled by read_net_document must produce byte-for-byte the same output as the
// writer's own scan, so either scan can be passed to write_reduced_document.
TEST(NetWriterTest, TheReadersElementIndexPicksWhatTheWritersOwnDoes) {
  // Repeated names and a name of both kinds: the first element of each name
  // in each list is the one copied.
  const std::string input =
      "<petrinet><placelist>"
      "<p name=\"x\"><info>place x</info></p>"
      "<p name=\"a\"><info>a1</info></p><p name=\"a\"><info>a2</info></p>"
      "</placelist><transitionlist>"
      "<t name=\"x\"><info>transition x</info></t>"
      "<t name=\"t\"><info>t1</info></t><t name=\"t\"><info>t2</info></t>"
      "</transitionlist><edgelist>"
      "<e from=\"a\" to=\"t\"/><e from=\"t\" to=\"x\"/>"
      "<e from=\"x\" to=\"x\"/><e from=\"x\" to=\"t\"/>"
      "</edgelist></petrinet>";
  XmlDocument doc;
  ASSERT_TRUE(IsOk(load_xml_string(input, doc)));
  NetModel model;
  InputNet read;
  ASSERT_TRUE(read_net_document(doc, model, &read).ok());
  // The merge happens after reading, so both writes see the same reduced model and differ only in
  // which scan supplies the elements.
  merge(model, "t", {"a", "x"});
  InputNet own_scan;
  scan_for_writing(doc, model.names, own_scan);
  std::ostringstream out, own, reused;
  ASSERT_TRUE(write_reduced_document(own_scan, model, "DATE", out, own).ok());
  ASSERT_TRUE(write_reduced_document(read, model, "DATE", out, reused).ok());
  EXPECT_EQ(reused.str(), own.str());
  EXPECT_NE(own.str().find("<info>a1</info>"), std::string::npos);
  // a2, from the second element named a, must not appear anywhere in the output.
  EXPECT_EQ(own.str().find("a2"), std::string::npos);
}

// Each case pairs an input with the text printed before the failure. A merged node with no element
// gives message 1 for a place and 4 for a transition. A member lacking an info gives message 3
// under a place and 5 or 6 under a transition.
TEST(NetWriterTest, Failures) {
  // The root element's name is not checked, so "anything" serves as the root here.
  const auto doc = [](const std::string& places,
                      const std::string& transitions) {
    return "<anything><placelist>" + places + "</placelist><transitionlist>" +
           transitions + "</transitionlist></anything>";
  };
  NetModel place_merged(NameTable{"p", "q"});
  place_merged.p_map.at(place_merged.id("p"));
  merge(place_merged, "p", {"p", "q"});
  NetModel transition_merged(NameTable{"a", "b", "t"});
  transition_merged.t_map.at(transition_merged.id("t"));
  merge(transition_merged, "t", {"a", "b", "t"});
  NetModel both_merged(NameTable{"a", "b", "p", "q", "t"});
  both_merged.p_map.at(both_merged.id("p"));
  merge(both_merged, "p", {"p", "q"});
  both_merged.t_map.at(both_merged.id("t"));
  merge(both_merged, "t", {"a", "b", "t"});

  const struct {
    std::string input;
    const NetModel* model;
    std::string out;
  } kCases[] = {
      {"<petrinet><transitionlist><t name=\"t\"/></transitionlist></petrinet>",
       &place_merged, "No placelist found\n"},
      {"<petrinet><placelist> </placelist></petrinet>", &place_merged,
       "No places found\n"},
      {"<petrinet><placelist><p/></placelist></petrinet>", &place_merged,
       "No transitionlist found\n"},
      {"<petrinet><placelist><p/></placelist><transitionlist>\n  \n"
       "</transitionlist></petrinet>",
       &place_merged, "No transitions found\n"},
      {doc(R"(<p name="q"><info/></p>)", R"(<t name="t"/>)"), &place_merged,
       "Inconsistent xml's 1\n"},
      {doc(R"(<p name="p"><info/></p><p name="q"/>)", R"(<t name="t"/>)"),
       &place_merged, "Inconsistent xml's 3\n"},
      {doc(R"(<p name="p"><info/></p>)", R"(<t name="q"/>)"), &place_merged,
       "Inconsistent xml's 3\n"},
      {doc(R"(<p name="p"/>)", R"(<t name="x"/>)"), &transition_merged,
       "Inconsistent xml's 4\n"},
      {doc(R"(<p name="b"/>)", R"(<t name="a"><info/></t><t name="t"/>)"),
       &transition_merged, "a\nb\nInconsistent xml's 5\n"},
      {doc(R"(<p name="p"/>)", R"(<t name="a"><info/></t><t name="t"/>)"),
       &transition_merged, "a\nb\nt\nInconsistent xml's 6\n"},
      // A place's fault comes first, and alone: the transitions, checked
      // beside the places on two cores, print nothing.
      {doc(R"(<p name="p"><info/></p><p name="q"/>)",
           R"(<t name="a"><info/></t><t name="b"/><t name="t"/>)"),
       &both_merged, "Inconsistent xml's 3\n"},
      {doc(R"(<p name="p"><info/></p><p name="q"><info/></p>)",
           R"(<t name="a"><info/></t><t name="b"/><t name="t"/>)"),
       &both_merged, "a\nb\nInconsistent xml's 6\n"},
  };
  // The trace labels a min_items of zero as two cores. Each case must print the same text and
  // leave the same empty xml under both settings.
  for (const TwoCores cores : {TwoCores::never(), TwoCores::always()}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(cores.min_items == 0 ? "two cores" : "one core");
      const Written w = write(c.input, *c.model, cores);
      EXPECT_FALSE(w.ok) << c.input;
      EXPECT_EQ(w.out, c.out) << c.input;
      // Every check runs before the first byte goes out.
      EXPECT_EQ(w.xml, "") << c.input;
    }
  }
}

// Many merged transitions, more members than the writer checks ahead of
// where it prints: every member before the faulty node or member is still
// printed, in order, and nothing after it.
TEST(NetWriterTest, FailuresAfterManyMembersComeInOrder) {
  // With kNodes of 40 there are 80 names, a00 to a39 and t00 to t39. Each t k absorbs itself and a
  // k.
  constexpr int kNodes = 40;
  std::vector<std::string> names;
  // Pads to two digits so that name order matches number order: "a07" sorts before "a10", whereas
  // "a7" would sort after it.
  const auto padded = [](char letter, int k) {
    return std::string(1, letter) + (k < 10 ? "0" : "") + std::to_string(k);
  };
  for (const char letter : {'a', 't'})
    for (int k = 0; k < kNodes; ++k) names.push_back(padded(letter, k));
  NetModel model{
      NameTable(std::vector<std::string_view>(names.begin(), names.end()))};
  for (int k = 0; k < kNodes; ++k) {
    model.t_map.at(model.id(padded('t', k)));
    merge(model, padded('t', k), {padded('t', k), padded('a', k)});
  }
  // The transition list, without the element of `missing` and with no info
  // in the element of `bare`.
  const auto input = [&](const std::string& missing, const std::string& bare) {
    std::string text =
        "<petrinet><placelist><p name=\"p\"/></placelist>"
        "<transitionlist>";
    for (const std::string& name : names) {
      if (name == missing) continue;
      text += "<t name=\"" + name + "\">";
      if (name != bare) text += "<info/>";
      text += "</t>";
    }
    return text + "</transitionlist></petrinet>";
  };
  // The member names printed for the nodes before node k.
  const auto printed_before = [&](int k) {
    std::string text;
    // For k = 2 this gives "a00\nt00\na01\nt01\n", each node's members in name order with a before
    // t.
    for (int j = 0; j < k; ++j)
      text += padded('a', j) + "\n" + padded('t', j) + "\n";
    return text;
  };
  // A bare member prints its own name and then message 6, so t25 bare prints a25 and t25 first. A
  // missing node prints none of its members before message 4. When there are two faults, the
  // earlier one in name order decides the output, for example a29 before t30, or t03 before a36.
  const struct {
    std::string missing, bare, out;
  } kCases[] = {
      {"", "", printed_before(kNodes)},
      {"t31", "", printed_before(31) + "Inconsistent xml's 4\n"},
      {"", "a25", printed_before(25) + "a25\nInconsistent xml's 6\n"},
      {"", "t25", printed_before(25) + "a25\nt25\nInconsistent xml's 6\n"},
      {"t30", "a29", printed_before(29) + "a29\nInconsistent xml's 6\n"},
      {"t03", "a36", printed_before(3) + "Inconsistent xml's 4\n"},
  };
  for (const TwoCores cores : {TwoCores::never(), TwoCores::always()}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.missing + " missing, " + c.bare + " bare on " +
                   (cores.min_items == 0 ? "two cores" : "one core"));
      const Written w = write(input(c.missing, c.bare), model, cores);
      // Only the case with nothing missing and nothing bare succeeds.
      EXPECT_EQ(w.ok, c.missing.empty() && c.bare.empty());
      EXPECT_EQ(w.out, c.out);
    }
  }
}

// current_date_text must have the C locale form: weekday, month, a day padded with a space, a
// 24-hour time and a four-digit year. The seconds pattern accepts values up to 69.
TEST(NetWriterTest, DateIsTheCLocaleForm) {
  // For example "Thu Dec 10 02:46:28 2026", or "Tue Dec  1 ..." with the
  // day padded to two places.
  const std::regex c_locale_form(
      "(Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
      "( [1-9]|[12][0-9]|3[01]) ([01][0-9]|2[0-3]):[0-5][0-9]:[0-6][0-9] "
      "[0-9]{4}");
  // This date comes from the clock rather than from a parameter, so only its shape can be checked.
  const std::string date = current_date_text();
  EXPECT_TRUE(std::regex_match(date, c_locale_form)) << date;
}

}  // namespace
}  // namespace marovel
