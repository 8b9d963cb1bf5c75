/*
 * Checks XmlWriter byte for byte: each test drives one or more writers through a call sequence
 * into an in-memory stream and compares the whole output, declaration included, with a hand-built
 * string, with another writer's output, or with what load_xml_string reads back. Fragment writers
 * are checked by forwarding their pieces into a document writer through raw(). Deep copies run on
 * a deliberately small thread stack, and sink failures are simulated with a streambuf that accepts
 * a fixed number of bytes.
 */
#include "xml/xml_writer.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "base/test_status.h"
#include "xml/xml_document.h"

namespace marovel {
namespace {

// Every stream writer writes this first, so every expected document string starts with it.
constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

TEST(XmlWriterTest, LaysOutDocument) {
  std::ostringstream sink;
  XmlWriter writer(sink);
  writer.start_element("petrinet");
  writer.start_element("info");
  writer.start_element("generatedby");
  writer.text("marovel 0.1");
  writer.end_element();
  writer.end_element();
  writer.start_element("edgelist");
  writer.start_element("edge");
  writer.attribute("from", "a");
  writer.attribute("to", "b");
  writer.attribute("multiplicity", "1");
  writer.end_element();
  writer.end_element();
  writer.start_element("emptylist");
  writer.end_element();
  // Mixed content shows the layout rule: the element child b still gets its own line after text,
  // while text following b and the end tag after that text run on directly.
  writer.start_element("mixed");
  writer.text("hi");
  writer.start_element("b");
  writer.end_element();
  writer.text("tail");
  writer.end_element();
  // A comment is a non-text child, so it is indented like an element at petrinet's child level.
  writer.comment(" note ");
  writer.start_element("raw");
  // CDATA is not text for layout: it gets its own line, and raw's end tag then goes on the next
  // line as after an element.
  writer.cdata("<&>");
  writer.end_element();
  writer.end_element();
  ASSERT_TRUE(writer.finish());

  EXPECT_EQ(sink.str(),
            std::string(kDeclaration) +
                "<petrinet>\n"
                "  <info>\n"
                "    <generatedby>marovel 0.1</generatedby>\n"
                "  </info>\n"
                "  <edgelist>\n"
                "    <edge from=\"a\" to=\"b\" multiplicity=\"1\"/>\n"
                "  </edgelist>\n"
                "  <emptylist/>\n"
                "  <mixed>hi\n"
                "    <b/>tail</mixed>\n"
                "  <!-- note -->\n"
                "  <raw>\n"
                "    <![CDATA[<&>]]>\n"
                "  </raw>\n"
                "</petrinet>\n");
}

TEST(XmlWriterTest, EscapesTextAndAttributeValues) {
  struct Case {
    std::string_view raw, in_text, in_attribute;
  };
  // In text only &, <, > and a carriage return are escaped, the last so a parser's line-end
  // normalization does not turn CR LF into LF; in attribute values the double quote, tab, LF and
  // CR are escaped too, since attribute normalization would turn them into spaces. The apostrophe
  // stays because values are double-quoted; UTF-8 bytes pass through.
  const Case cases[] = {
      {"a&b", "a&amp;b", "a&amp;b"},
      {"&amp;", "&amp;amp;", "&amp;amp;"},
      {"<x>", "&lt;x&gt;", "&lt;x&gt;"},
      {"say \"it's\"", "say \"it's\"", "say &quot;it's&quot;"},
      {"a\tb\nc", "a\tb\nc", "a&#x9;b&#xA;c"},
      {"a\r\nb", "a&#xD;\nb", "a&#xD;&#xA;b"},
      {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    std::ostringstream sink;
    XmlWriter writer(sink);
    writer.start_element("r");
    writer.attribute("v", c.raw);
    writer.text(c.raw);
    writer.end_element();
    ASSERT_TRUE(writer.finish());
    EXPECT_EQ(sink.str(), std::string(kDeclaration) + "<r v=\"" +
                              std::string(c.in_attribute) + "\">" +
                              std::string(c.in_text) + "</r>\n")
        << c.raw;
  }
}

TEST(XmlWriterTest, ValuesSurviveRoundTrip) {
  const std::string values[] = {
      "&amp;",     "a<b>c",      "q\"uo'te",
      "tab\there", "line\nfeed", "carriage\rreturn",
      "crlf\r\n",  " spaced ",   "\xE2\x82\xAC",
  };
  std::ostringstream sink;
  XmlWriter writer(sink);
  writer.start_element("r");
  for (const std::string& value : values) {
    writer.start_element("e");
    writer.attribute("v", value);
    writer.text(value);
    writer.end_element();
  }
  writer.end_element();
  ASSERT_TRUE(writer.finish());

  // Reading the document back must yield every value unchanged in both places, which shows the
  // escapes undo the parser's normalization; " spaced " checks that leading and trailing spaces
  // are kept.
  XmlDocument doc;
  ASSERT_TRUE(IsOk(load_xml_string(sink.str(), doc)));
  const XmlNode* e = doc.root()->first_child;
  for (const std::string& value : values) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->attributes[0].value, value);
    ASSERT_NE(e->first_child, nullptr);
    EXPECT_EQ(e->first_child->content, value);
    e = e->next_sibling;
  }
  EXPECT_EQ(e, nullptr);
}

TEST(XmlWriterTest, CopiesLoadedSubtreeInLayout) {
  const std::string input = std::string(kDeclaration) +
                            "<net>\n"
                            "  <place name=\"p&amp;1\" x=\"&quot;\">\n"
                            "    <info>text &lt;</info>\n"
                            "    <m>\n"
                            "      <b/>tail</m>\n"
                            "    <!--c-->\n"
                            "    <![CDATA[ & ]]>\n"
                            "  </place>\n"
                            "  <empty a=\"1\"/>\n"
                            "</net>\n";
  XmlDocument doc;
  ASSERT_TRUE(IsOk(load_xml_string(input, doc)));

  // The whole document comes back byte for byte. (Text followed by a
  // sibling element would not: it gains the indentation on the way.)
  std::ostringstream whole;
  XmlWriter whole_writer(whole);
  whole_writer.copy(*doc.root());
  ASSERT_TRUE(whole_writer.finish());
  EXPECT_EQ(whole.str(), input);

  // A subtree copied two levels down is indented for its new depth, and its
  // siblings in the input are not copied with it.
  std::ostringstream nested;
  XmlWriter writer(nested);
  writer.start_element("petrinet");
  writer.start_element("placelist");
  // The expected output shows this is place; copy() reindents it two levels deeper and keeps
  // "<b/>tail" in place.
  writer.copy(*doc.root()->first_child);
  writer.end_element();
  writer.end_element();
  ASSERT_TRUE(writer.finish());
  EXPECT_EQ(nested.str(), std::string(kDeclaration) +
                              "<petrinet>\n"
                              "  <placelist>\n"
                              "    <place name=\"p&amp;1\" x=\"&quot;\">\n"
                              "      <info>text &lt;</info>\n"
                              "      <m>\n"
                              "        <b/>tail</m>\n"
                              "      <!--c-->\n"
                              "      <![CDATA[ & ]]>\n"
                              "    </place>\n"
                              "  </placelist>\n"
                              "</petrinet>\n");
}

// The shortcuts write what the long way writes: an empty element in one
// call, and a child laid out elsewhere and appended as raw markup.
TEST(XmlWriterTest, ShortcutsWriteWhatTheLongWayWrites) {
  std::ostringstream long_way, shortcut;
  XmlWriter a(long_way), b(shortcut);
  // Both writers open the same two elements so the shortcuts are compared at the same depth.
  for (XmlWriter* writer : {&a, &b}) {
    writer->start_element("petrinet");
    writer->start_element("placelist");
  }
  a.start_element("edge");
  a.attribute("from", "p\"1");
  a.attribute("to", "t<1");
  a.end_element();
  // The values hold a quote and a < so empty_element must escape them as attribute() does.
  b.empty_element("edge", {{"from", "p\"1"}, {"to", "t<1"}});
  a.end_element();
  b.end_element();
  a.start_element("edgelist");
  a.start_element("edge");
  a.end_element();
  a.end_element();
  // After placelist closes only petrinet is open, so depth() is 1 and the break written here is a
  // line feed and two spaces.
  b.begin_formatted_child();
  EXPECT_EQ(b.depth(), 1u);
  b.raw("<edgelist>");
  // raw() may get the markup split across calls; the caller supplies the inner layout: four spaces
  // for edge at depth 2 and two for edgelist's end tag.
  b.raw("\n    <edge/>\n  </edgelist>");
  ASSERT_TRUE(a.finish());
  ASSERT_TRUE(b.finish());
  EXPECT_EQ(shortcut.str(), long_way.str());
}

// Children written by a fragment writer and appended raw come out as the
// document's own writer lays them out, in pieces and in order, at any
// depth, the layout's depth limit included.
TEST(XmlWriterTest, FragmentWritesWhatTheDocumentsWriterWrites) {
  // Some children of the element `outer` elements deep: enough text to take
  // several pieces, nested elements, text beside an element, and the last
  // child a formatted one.
  const auto children = [](XmlWriter& xml) {
    // Eight copies of 300,000 bytes give 2.4 MB of text, over two of the roughly one-megabyte
    // pieces, so emit must run more than once.
    const std::string long_text(300'000, 'x');
    for (int k = 0; k < 8; ++k) {
      xml.start_element("t");
      xml.attribute("name", "t" + std::to_string(k));
      xml.start_element("info");
      xml.text(long_text);
      xml.end_element();
      xml.start_element("deep");
      xml.start_element("deeper");
      xml.text("a");
      xml.start_element("b");
      xml.end_element();
      xml.end_element();
      xml.end_element();
      xml.end_element();
    }
    xml.begin_formatted_child();
  };
  // A child of the innermost of d open elements gets the break for depth d, so with 62 outer
  // elements t is at 62, deeper at 64 and the b inside deeper at 65, past the limit: the fragment
  // must stop breaking lines exactly where the document writer does.
  for (const size_t outer : {size_t{1}, size_t{62}}) {
    SCOPED_TRACE(outer);
    std::ostringstream whole, pieced;
    XmlWriter a(whole), b(pieced);
    for (XmlWriter* writer : {&a, &b}) {
      for (size_t k = 0; k < outer; ++k) writer->start_element("e");
      // Gives the innermost e a child so its start tag is closed, as the fragment constructor
      // requires.
      writer->empty_element("first", {});  // closes the start tag
    }
    children(a);
    a.raw("<edgelist/>");
    size_t pieces = 0;
    // The fragment takes b's depth and hands every piece to b through raw(), so b should end up
    // with the same bytes a writes directly.
    XmlWriter fragment(b.depth(), [&](std::string& piece) {
      ++pieces;
      b.raw(piece);
    });
    children(fragment);
    // All the fragment's own elements are closed, leaving only the outer depth it was given.
    EXPECT_EQ(fragment.depth(), outer);
    ASSERT_TRUE(fragment.finish());
    EXPECT_GT(pieces, 1u);
    // The fragment's finish() adds no final line feed, so the raw edgelist follows the
    // formatted-child break directly.
    b.raw("<edgelist/>");
    ASSERT_TRUE(a.finish());
    ASSERT_TRUE(b.finish());
    EXPECT_EQ(pieced.str(), whole.str());
  }
}

// Runs `body` on a thread whose stack is far too small for any recursion
// that follows the depth of the tree.
void run_on_small_stack(void (*body)(void*), void* arg) {
  struct Call {
    void (*body)(void*);
    void* arg;
  } call{body, arg};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 128 KiB over 4000 levels leaves about 32 bytes of stack per level, too few for a call frame
  // per level.
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                  auto* c = static_cast<Call*>(p);
                  c->body(c->arg);
                  return nullptr;
                },
                &call),
            0);
  // Joining before returning keeps call, which lives on this function's stack, valid for the
  // thread's whole run.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(XmlWriterTest, CopiesDeepNestingWithoutRecursion) {
  // The small stack rather than the depth is what would expose recursion.
  constexpr int kDepth = 4000;
  std::string input;
  for (int i = 0; i < kDepth; ++i) input += "<a>";
  for (int i = 0; i < kDepth; ++i) input += "</a>";
  XmlDocument doc;
  ASSERT_TRUE(IsOk(load_xml_string(input, doc)));

  // The thread body only receives a void pointer, so the root, sink and result travel together in
  // one struct.
  struct Job {
    const XmlNode* root;
    std::ostringstream sink;
    bool ok = false;
  } job{doc.root(), {}, false};
  run_on_small_stack(
      [](void* p) {
        auto* j = static_cast<Job*>(p);
        XmlWriter writer(j->sink);
        writer.copy(*j->root);
        j->ok = writer.finish();
      },
      &job);
  ASSERT_TRUE(job.ok);

  // Layout stops at depth 64, keeping the output linear in the depth.
  const auto line = [](int depth) {
    // The break before a child at depth d: line feed and 2*d spaces up to 64, nothing beyond;
    // line(1) is "\n  ".
    return depth <= 64 ? "\n" + std::string(2 * depth, ' ') : std::string();
  };
  std::string expected(kDeclaration);
  for (int i = 0; i < kDepth - 1; ++i) expected += "<a>" + line(i + 1);
  // The innermost a has no children, so it is written self-closed.
  expected += "<a/>";
  // Each end tag follows an element child, so it gets the break for its own start tag's level,
  // from the second innermost (kDepth - 2) out to the root (0).
  for (int i = kDepth - 2; i >= 0; --i) expected += line(i) + "</a>";
  expected += "\n";
  EXPECT_EQ(job.sink.str(), expected);
  XmlDocument again;
  // Reloading shows the output is still well-formed XML at this depth.
  ASSERT_TRUE(IsOk(load_xml_string(job.sink.str(), again)));
}

// Accepts `budget` bytes, then fails every write.
class FailingBuf : public std::streambuf {
 public:
  explicit FailingBuf(size_t budget) : budget_(budget) {}

 protected:
  // Takes at most the remaining budget and reports fewer bytes than asked, which makes
  // std::ostream::write set badbit.
  std::streamsize xsputn(const char*, std::streamsize n) override {
    const auto taken =
        std::min<std::streamsize>(n, static_cast<std::streamsize>(budget_));
    budget_ -= static_cast<size_t>(taken);
    return taken;
  }
  // With no put area every single-character write lands here, so those fail even while budget is
  // left.
  int_type overflow(int_type) override { return traits_type::eof(); }

 private:
  size_t budget_;
};

TEST(XmlWriterTest, FinishReportsFailingSink) {
  // Fails at the final flush, after one full buffer, and before any write.
  for (size_t budget : {size_t{0}, size_t{100}, size_t{3} << 20}) {
    FailingBuf buf(budget);
    std::ostream sink(&buf);
    XmlWriter writer(sink);
    writer.start_element("r");
    // 200,000 writes of 20 bytes make 4,000,000 bytes, more than the 3 MiB budget of the last
    // case.
    for (int i = 0; i < 200'000; ++i) writer.text("twenty bytes of text");
    writer.end_element();
    EXPECT_FALSE(writer.finish()) << budget;
  }

  std::ostringstream bad;
  // A stream already failed before any output must also be reported, even though this tiny
  // document only reaches it at finish().
  bad.setstate(std::ios::badbit);
  XmlWriter writer(bad);
  writer.start_element("r");
  writer.end_element();
  EXPECT_FALSE(writer.finish());
}

}  // namespace
}  // namespace marovel
