#include "writer/net_writer.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/prefetch.h"
#include "base/run_both.h"
#include "base/safe_file.h"
#include "base/version.h"
#include "netfile/net_file.h"
#include "netfile/net_file_scanner.h"
#include "netfile/prefixes.h"
#include "writer/edge_text.h"
#include "writer/net_writer_for_testing.h"
#include "xml/content_digest.h"
#include "xml/xml_parser.h"
#include "xml/xml_replay.h"
#include "xml/xml_writer.h"

namespace marovel {
namespace {

Status fault(const char* message) {
  return Status::error(Status::Code::kInvalidInput, message);
}

// What the writer says when a node of one kind cannot be copied.
struct KindFacts {
  const char* missing_element;
  const char* place_member_without_info;
  const char* transition_member_without_info;
  bool prints_members;
};

constexpr KindFacts kPlaceFacts = {"Inconsistent xml's 1\n",
                                   "Inconsistent xml's 3\n",
                                   "Inconsistent xml's 3\n", false};
constexpr KindFacts kTransitionFacts = {"Inconsistent xml's 4\n",
                                        "Inconsistent xml's 5\n",
                                        "Inconsistent xml's 6\n", true};

// Copies the nodes of the model out of the input's members. Every check runs
// in a first pass over the nodes, before a byte of the document is written,
// so that a failure leaves nothing behind even where the output cannot be
// taken back (a FIFO, a terminal); the second pass writes. Each kind has a
// pass of its own, which shares nothing it writes with the other kind's, so
// that the two kinds can be checked on two cores.
class NodeCopier {
 public:
  NodeCopier(const NetModel& model, const InputNet& input)
      : model_(model), input_(input) {}

  // The first pass over the nodes of `kind`: fails at the first node that
  // cannot be copied. The member names of every merged transition are
  // appended to `member_lines`, one per line, as they are met.
  // The members of every merged node are kept, in the order the nodes are
  // written, for the second pass.
  Status check(NodeKind kind, std::string& member_lines) {
    const KindFacts& facts = facts_of(kind);
    const std::vector<uint32_t>& index = index_of(kind);
    Pass& pass = pass_of(kind);
    std::vector<NameId>& all_members = pass.all_members;
    all_members.clear();
    pass.positions.clear();
    pass.next_member = 0;
    pass.arcs = 0;
    // The members are checked some way behind their gathering, so that
    // what each one's check reads is asked for ahead (see
    // prefetch_indexes); all of them are checked, in order, before a fault
    // of a node after them is told.
    size_t checked = 0;
    const auto check_up_to = [&](size_t end) -> Status {
      for (; checked < end; ++checked) {
        prefetch_indexes(all_members, checked + 2 * kStage);
        prefetch_entries(all_members, checked + kStage);
        const NameId member = all_members[checked];
        if (member == kNoMore) continue;
        if (facts.prints_members) {
          member_lines.append(model_.name(member));
          member_lines.push_back('\n');
        }
        const MemberInfo info = info_of(member);
        if (info.place_lacks_it) return fault(facts.place_member_without_info);
        if (info.transition_lacks_it)
          return fault(facts.transition_member_without_info);
      }
      return Status();
    };
    for (const auto& [name, node] : model_.nodes(kind)) {
      if (index[name] == kNoMember) {
        if (Status status = check_up_to(all_members.size()); !status.ok())
          return status;
        return fault(facts.missing_element);
      }
      pass.positions.push_back(index[name]);
      pass.arcs += node.out.distinct();
      append_members(name, pass);
      all_members.push_back(kNoMore);
      if (all_members.size() > 2 * kStage) {
        if (Status status = check_up_to(all_members.size() - 2 * kStage);
            !status.ok())
          return status;
      }
    }
    return check_up_to(all_members.size());
  }

  // What writing the nodes of `kind` costs, in copies of an element (each
  // node's own and each member's), and how many edges leave them.
  // REQUIRES: check(kind) passed.
  size_t copies(NodeKind kind) { return pass_of(kind).all_members.size(); }
  size_t arcs(NodeKind kind) { return pass_of(kind).arcs; }

  // The second pass: one copy of the input element of every node of `kind`,
  // in a list named `list_name`. REQUIRES: check(kind) passed.
  void write_list(std::string_view list_name, NodeKind kind, XmlWriter& xml) {
    const ScannedList& list = list_of(kind);
    Pass& pass = pass_of(kind);
    // The nodes come in name order, their elements in document order: each
    // node's entry in its list, then the start of its element, is asked
    // for ahead, as the members' are.
    const std::vector<uint32_t>& positions = pass.positions;
    const auto element_at = [&](size_t k) {
      return list.elements[positions[k]];
    };
    xml.start_element(list_name);
    for (size_t k = 0; k < positions.size(); ++k) {
      if (k + 2 * kStage < positions.size())
        prefetch_memory(&list.elements[positions[k + 2 * kStage]]);
      if (k + kStage < positions.size())
        input_.store.prefetch(element_at(k + kStage));
      write_node(list, element_at(k), pass, xml);
    }
    xml.end_element();
  }

 private:
  struct MemberInfo {
    MemberStore::Offset info = kNoInfo;  // a transition's wins over a place's
    // The element the info lies in, and its list.
    MemberStore::Offset element = kNoInfo;
    const ScannedList* list = nullptr;
    bool place_lacks_it = false;
    bool transition_lacks_it = false;
  };

  // What the passes over one kind's nodes keep.
  struct Pass {
    // Each written node's position in its list, in the order the nodes are
    // written.
    std::vector<uint32_t> positions;
    // The members of every node's aggregate (none when it stands for
    // itself alone), each list ended by kNoMore, in the order the nodes are
    // written; next_member is where the next node's list starts.
    std::vector<NameId> all_members;
    size_t next_member = 0;
    size_t arcs = 0;              // edges that leave the nodes
    std::vector<NameId> members;  // of the node at hand
  };

  static const KindFacts& facts_of(NodeKind kind) {
    return kind == NodeKind::kPlace ? kPlaceFacts : kTransitionFacts;
  }
  const ScannedList& list_of(NodeKind kind) const {
    return kind == NodeKind::kPlace ? input_.places : input_.transitions;
  }
  const std::vector<uint32_t>& index_of(NodeKind kind) const {
    return kind == NodeKind::kPlace ? input_.index.places
                                    : input_.index.transitions;
  }
  Pass& pass_of(NodeKind kind) {
    return passes_[kind == NodeKind::kPlace ? 0 : 1];
  }

  // Appends the members of a node's aggregate to the pass's when it lists
  // two or more names; none otherwise (a node that stands for itself gets
  // no `aggregates`).
  void append_members(NameId name, Pass& pass) const {
    if (!model_.aggregates.merged(name)) return;
    model_.aggregates.members(name, pass.members);
    if (pass.members.size() >= 2)
      pass.all_members.insert(pass.all_members.end(), pass.members.begin(),
                              pass.members.end());
  }

  // The `info` of the member's input elements. A member named in neither
  // list (the file changed since it was read) has nothing to contribute.
  MemberInfo info_of(NameId member) const {
    MemberInfo result;
    if (const uint32_t place = input_.index.places[member];
        place != kNoMember) {
      result.info = input_.places.infos[place];
      result.element = input_.places.elements[place];
      result.list = &input_.places;
      result.place_lacks_it = result.info == kNoInfo;
    }
    if (const uint32_t transition = input_.index.transitions[member];
        transition != kNoMember) {
      result.info = input_.transitions.infos[transition];
      result.element = input_.transitions.elements[transition];
      result.list = &input_.transitions;
      result.transition_lacks_it = result.info == kNoInfo;
    }
    return result;
  }

  void write_node(const ScannedList& list, MemberStore::Offset element,
                  Pass& pass, XmlWriter& xml) const {
    const std::vector<NameId>& all_members = pass.all_members;
    input_.store.copy(element, xml, /*leave_open=*/true,
                      outer_declarations(input_, list, element, element));
    size_t k = pass.next_member;
    if (all_members[k] != kNoMore) {
      xml.start_element("aggregates");
      for (; all_members[k] != kNoMore; ++k) {
        prefetch_member_for_copy(all_members, k);
        const MemberInfo member = info_of(all_members[k]);
        if (member.info != kNoInfo)
          input_.store.copy(member.info, xml, /*leave_open=*/false,
                            outer_declarations(input_, *member.list,
                                               member.element, member.info));
      }
      xml.end_element();
    }
    // The end mark's turn, so that none is missed.
    prefetch_member_for_copy(all_members, k);
    pass.next_member = k + 1;  // past the node's end mark
    xml.end_element();
  }

  // Ends the members of one node in a pass's all_members.
  static constexpr NameId kNoMore = ~NameId{0};

  // info_of() reads a member's entries in both indexes, then its list's
  // entries for it, and a copy the start of its info's tokens: each a miss,
  // for members scattered among millions of names. Each is asked for a
  // stage (kStage members) after the one it depends on, where that one has
  // arrived: the check, which copies nothing, runs two stages ahead, the
  // copy three. Every position of all_members takes its turn, end marks
  // included, so that every member is asked for at every stage.
  static constexpr size_t kStage = 24;
  static const NameId* member_at(const std::vector<NameId>& all_members,
                                 size_t at) {
    return at < all_members.size() && all_members[at] != kNoMore
               ? &all_members[at]
               : nullptr;
  }
  void prefetch_indexes(const std::vector<NameId>& all_members,
                        size_t at) const {
    if (const NameId* member = member_at(all_members, at)) {
      prefetch_memory(&input_.index.places[*member]);
      prefetch_memory(&input_.index.transitions[*member]);
    }
  }
  void prefetch_entries(const std::vector<NameId>& all_members,
                        size_t at) const {
    const NameId* member = member_at(all_members, at);
    if (member == nullptr) return;
    if (const uint32_t place = input_.index.places[*member];
        place != kNoMember) {
      prefetch_memory(&input_.places.infos[place]);
      prefetch_memory(&input_.places.elements[place]);
    }
    if (const uint32_t transition = input_.index.transitions[*member];
        transition != kNoMember) {
      prefetch_memory(&input_.transitions.infos[transition]);
      prefetch_memory(&input_.transitions.elements[transition]);
    }
  }
  void prefetch_info_tokens(const std::vector<NameId>& all_members,
                            size_t at) const {
    if (const NameId* member = member_at(all_members, at)) {
      const MemberInfo info = info_of(*member);
      if (info.info != kNoInfo) input_.store.prefetch(info.info);
    }
  }
  void prefetch_member_for_copy(const std::vector<NameId>& all_members,
                                size_t at) const {
    prefetch_indexes(all_members, at + 3 * kStage);
    prefetch_entries(all_members, at + 2 * kStage);
    prefetch_info_tokens(all_members, at + kStage);
  }

  const NetModel& model_;
  const InputNet& input_;
  Pass passes_[2];  // places', transitions'
};

}  // namespace

std::string current_date_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[128];
  const size_t length = std::strftime(text, sizeof text, "%c", &local);
  return std::string(text, length);
}

void index_members(InputNet& input, const NameTable& names) {
  for (const bool places : {true, false}) {
    const ScannedList& list = places ? input.places : input.transitions;
    std::vector<uint32_t>& index =
        places ? input.index.places : input.index.transitions;
    index.assign(names.size(), kNoMember);
    std::vector<std::optional<NameId>> ids(list.names.size());
    names.find_all(list.names, ids);
    for (size_t k = 0; k < ids.size(); ++k)
      if (ids[k] && index[*ids[k]] == kNoMember)
        index[*ids[k]] = static_cast<uint32_t>(k);
  }
}

namespace {

// Scans the net file at `path` for what the writer needs and indexes its
// members by `names`: what the reader kept no longer serves.
Status scan_for_writing(const std::string& path, const NameTable& names,
                        InputNet& input) {
  NetFileScanner scanner(input, /*receiver=*/nullptr,
                         NetFileScanner::Root::kAny);
  ContentDigest digest;
  Status status = parse_xml_file(path, scanner, &digest);
  if (!status.ok()) return status;
  input.digest = digest.value();
  index_members(input, names);
  return status;
}

}  // namespace

void scan_for_writing(const XmlDocument& doc, const NameTable& names,
                      InputNet& input) {
  NetFileScanner scanner(input, /*receiver=*/nullptr,
                         NetFileScanner::Root::kAny);
  replay_xml(doc, scanner);
  input.digest = doc.digest();
  index_members(input, names);
}

namespace {

// What the checks of a document found: the first fault, and the member
// names of merged transitions that come before it.
struct Checked {
  Status status;
  std::string member_lines;
};

// Every check of the document, before a byte of it is written: the lists
// must be there and hold members, as the reader found them (a file scanned
// again may have lost them), and every node must be one the copier can
// copy. Places and transitions are checked on two cores where the net is
// worth it, and `alongside` (work of the caller's that the checks need not
// wait for) runs once, on the side that is done first; a fault among the
// places comes before any among the transitions, and then no member line.
Checked check_document(const InputNet& input, const NetModel& model,
                       NodeCopier& copier, TwoCores cores,
                       const std::function<void()>& alongside = nullptr) {
  for (const auto& [which, list] :
       {std::pair{NetList::kPlaces, &input.places},
        {NetList::kTransitions, &input.transitions}}) {
    if (!list->found || !list->has_members) {
      if (alongside) alongside();
      return {
          fault(list_fault_message(
              which, list->found ? ListFault::kEmpty : ListFault::kNotFound)),
          {}};
    }
  }
  std::atomic<bool> alongside_taken = !alongside;
  const auto take_alongside = [&] {
    if (!alongside_taken.exchange(true)) alongside();
  };
  Checked places, transitions;
  run_both(
      cores.worth(model.p_map.size() + model.t_map.size()),
      [&] {
        places.status = copier.check(NodeKind::kPlace, places.member_lines);
        take_alongside();
      },
      [&] {
        transitions.status =
            copier.check(NodeKind::kTransition, transitions.member_lines);
        take_alongside();
      });
  return places.status.ok() ? std::move(transitions) : std::move(places);
}

// Tells what the checks found: the member names go to `members_out`, and are
// flushed, so that they come before the document where both share one stream
// (an output named /dev/stdout).
Status tell(Checked& checked, std::ostream& members_out) {
  members_out.write(checked.member_lines.data(),
                    static_cast<std::streamsize>(checked.member_lines.size()));
  members_out.flush();
  return std::move(checked.status);
}

// The document itself. REQUIRES: check_document() passed with `copier`.
void write_document(NodeCopier& copier, const NetModel& model,
                    std::string_view date, std::ostream& xml, TwoCores cores) {
  XmlWriter writer(xml);
  writer.start_element(kNetRoot);
  writer.start_element("info");
  const std::pair<std::string_view, std::string_view> kHeader[] = {
      {"generatedate", date},
      {"generatedby", kProgramVersion},
      {"author", "ZR"}};
  for (const auto& [element, text] : kHeader) {
    writer.start_element(element);
    writer.text(text);
    writer.end_element();
  }
  writer.end_element();
  const auto write_list = [&](NodeKind kind, XmlWriter& xml) {
    copier.write_list(
        list_element_name(kind == NodeKind::kPlace ? NetList::kPlaces
                                                   : NetList::kTransitions),
        kind, xml);
  };
  constexpr size_t kPieceBytes = size_t{1} << 20;
  if (!cores.worth(model.p_map.size() + model.t_map.size())) {
    write_list(NodeKind::kPlace, writer);
    write_list(NodeKind::kTransition, writer);
    writer.begin_formatted_child();
    format_edge_list(model, kPieceBytes,
                     [&](std::string& piece) { writer.raw(piece); });
  } else {
    // This core copies the places and the other lays out the edge list,
    // which follows them piece by piece; the transitions go to whichever
    // side ends the later of the two sooner, this one's copies or the
    // other's lines. An element's copy and an edge's line cost about the
    // same.
    const size_t places = copier.copies(NodeKind::kPlace);
    const size_t transitions = copier.copies(NodeKind::kTransition);
    const size_t edges =
        copier.arcs(NodeKind::kPlace) + copier.arcs(NodeKind::kTransition);
    const bool transitions_aside = std::max(places, transitions + edges) <
                                   std::max(places + transitions, edges);
    // At most 64 pieces wait: enough that on the nets of the benchmark the
    // second core works while this one copies, and a cap on the memory of
    // any larger net, whose text would otherwise pile up whole.
    constexpr size_t kPiecesAhead = 64;
    Channel<std::string> pieces(kPiecesAhead);
    // Written pieces go back to be filled again: a fresh buffer for every
    // megabyte of text is a fresh megabyte of pages for the kernel to
    // fault in and clear (hub's edge text is 900 MB). The other core makes
    // a buffer only when none is back, so at most kPiecesAhead + 2 exist
    // and handing one back never waits.
    Channel<std::string> spent(kPiecesAhead + 2);
    const size_t depth = writer.depth();  // the lists', read before they start
    const auto hand_over = [&](std::string& piece) {
      pieces.put(std::move(piece));
      if (std::optional<std::string> buffer = spent.try_take())
        piece = std::move(*buffer);
    };
    run_both(
        true,
        [&] {
          try {
            if (transitions_aside) {
              XmlWriter fragment(depth, hand_over);
              write_list(NodeKind::kTransition, fragment);
              fragment.begin_formatted_child();
              fragment.finish();
            }
            format_edge_list(model, kPieceBytes, hand_over);
            pieces.close();
          } catch (...) {
            pieces.close(std::current_exception());
          }
        },
        [&] {
          try {
            write_list(NodeKind::kPlace, writer);
            if (!transitions_aside) {
              write_list(NodeKind::kTransition, writer);
              writer.begin_formatted_child();
            }
            while (std::optional<std::string> piece = pieces.take()) {
              writer.raw(*piece);
              spent.put(std::move(*piece));
            }
          } catch (...) {
            pieces.abandon();
            throw;
          }
        });
  }
  writer.end_element();
  writer.finish();
}

}  // namespace

Status write_reduced_document(const InputNet& input, const NetModel& model,
                              std::string_view date, std::ostream& members_out,
                              std::ostream& xml, TwoCores cores) {
  NodeCopier copier(model, input);
  Checked checked = check_document(input, model, copier, cores);
  if (Status status = tell(checked, members_out); !status.ok()) return status;
  write_document(copier, model, date, xml, cores);
  return Status();
}

namespace {

// Checks the document before it is written, with `copier` made for the
// members it copies: `read` while the file at `input_path` holds the bytes
// it was read from, or when there is no file (an empty path); otherwise the
// file scanned again into `rescanned`. The file's digest, which tells, is
// taken beside the check of `read`: on the usual run, where the file has not
// changed, it costs the check no time. What the check of `read` found is
// told only once the digest says `read` serves.
Status checked_copier(const std::string& input_path, const NetModel& model,
                      const InputNet* read, InputNet& rescanned, TwoCores cores,
                      std::ostream& members_out,
                      std::optional<NodeCopier>& copier) {
  if (read != nullptr) {
    bool read_serves = false;
    copier.emplace(model, *read);
    Checked checked = check_document(*read, model, *copier, cores, [&] {
      read_serves =
          input_path.empty() || digest_file(input_path) == read->digest;
    });
    if (read_serves) return tell(checked, members_out);
  }
  if (const Status scanned =
          scan_for_writing(input_path, model.names, rescanned);
      !scanned.ok())
    return Status::error(Status::Code::kIoError, "Can't open input file\n",
                         scanned.message());
  copier.emplace(model, rescanned);
  Checked checked = check_document(rescanned, model, *copier, cores);
  return tell(checked, members_out);
}

}  // namespace

Status write_reduced_net(const std::string& input_path,
                         const std::string& output_path, const NetModel& model,
                         std::ostream& members_out, const InputNet* read,
                         TwoCores cores, SafeFile::Signals signals) {
  const std::string date = current_date_text();
  InputNet rescanned;
  std::optional<NodeCopier> copier;
  if (Status status = checked_copier(input_path, model, read, rescanned, cores,
                                     members_out, copier);
      !status.ok())
    return status;
  // Opened only once every check has passed, so that a failed run creates
  // nothing and never waits for the reader of a FIFO; the document then
  // streams straight into it.
  SafeFile file(output_path, SafeFile::Staging::kUnnamed, signals);
  write_document(*copier, model, date, file.stream(), cores);
  if (!file.commit())
    return Status::error(Status::Code::kWriteFailed,
                         "Can't write output file\n", file.error(),
                         file.error_number());
  return Status();
}

Status write_reduced_text(const std::string& input_path, std::ostream& xml,
                          const NetModel& model, std::ostream& members_out,
                          const InputNet* read, TwoCores cores) {
  const std::string date = current_date_text();
  InputNet rescanned;
  std::optional<NodeCopier> copier;
  if (Status status = checked_copier(input_path, model, read, rescanned, cores,
                                     members_out, copier);
      !status.ok())
    return status;
  write_document(*copier, model, date, xml, cores);
  return Status();
}

}  // namespace marovel
