#include "writer/edge_text.h"

#include <charconv>
#include <vector>

#include "base/prefetch.h"
#include "xml/xml_escape.h"

namespace marovel {
namespace {

// Whether each name needs escaping in an attribute value, found out the
// first time the name is written: most names are written many times and
// need none.
class NameEscapes {
 public:
  explicit NameEscapes(const NameTable& names)
      : names_(names), state_(names.size(), kUnknown) {}

  void prefetch(NameId name) const { prefetch_memory(&state_[name]); }

  void append(std::string& out, NameId name) {
    const std::string_view text = names_[name];
    uint8_t& state = state_[name];
    if (state == kUnknown)
      state = needs_escaping_in_attribute(text) ? kEscaped : kPlain;
    if (state == kPlain) {
      out.append(text);
    } else {
      append_escaped(out, text, /*in_attribute=*/true);
    }
  }

 private:
  static constexpr uint8_t kUnknown = 0, kPlain = 1, kEscaped = 2;
  const NameTable& names_;
  std::vector<uint8_t> state_;
};

}  // namespace

void format_edge_list(const NetModel& model, size_t piece_bytes,
                      const std::function<void(std::string&)>& emit) {
  std::string piece;
  piece.reserve(piece_bytes + 4096);
  NameEscapes escapes(model.names);
  std::vector<NamedNeighbour> targets;  // of the node at hand, in name order
  bool empty = true;
  piece.append("<edgelist");
  for (const NodeKind kind : {NodeKind::kPlace, NodeKind::kTransition}) {
    const NodeMap& nodes = model.nodes(kind);
    const NodeMap& others = model.nodes(other_kind(kind));
    // A node's targets lie in a block of the bag pool, and their names
    // anywhere in the name table, each a chain of misses: the node (out of
    // order where names were swapped), its block, the id's name, where
    // that name starts, its text and whether it needs escaping. For the
    // nodes some places ahead each link is asked for in turn.
    constexpr int kNodesAhead = 10, kBlocksAhead = 8, kNamesAhead = 6,
                  kStartsAhead = 4, kTextsAhead = 2;
    const auto end = nodes.end();
    auto records = nodes.begin(), blocks = records, names = records,
         starts = records, texts = records;
    // Without hints the walks ahead read what nothing asks for: they go.
    const auto ask_records = [&] {
#if MAROVEL_PREFETCH
      prefetch_memory(&(*records).second);
#endif
      ++records;
    };
    const auto ask_blocks = [&] {
#if MAROVEL_PREFETCH
      (*blocks).second.out.prefetch();
#endif
      ++blocks;
    };
    const auto ask_names = [&] {
#if MAROVEL_PREFETCH
      for (const auto& [to, copies] : (*names).second.out)
        others.prefetch_name(to);
#endif
      ++names;
    };
    const auto ask_starts = [&] {
#if MAROVEL_PREFETCH
      for (const auto& [to, copies] : (*starts).second.out)
        model.names.prefetch_start(others.name_of(to));
#endif
      ++starts;
    };
    const auto ask_texts = [&] {
#if MAROVEL_PREFETCH
      for (const auto& [to, copies] : (*texts).second.out) {
        const NameId name = others.name_of(to);
        model.names.prefetch_text(name);
        escapes.prefetch(name);
      }
#endif
      ++texts;
    };
    for (int k = 0; k < kNodesAhead && records != end; ++k) ask_records();
    for (int k = 0; k < kBlocksAhead && blocks != end; ++k) ask_blocks();
    for (int k = 0; k < kNamesAhead && names != end; ++k) ask_names();
    for (int k = 0; k < kStartsAhead && starts != end; ++k) ask_starts();
    for (int k = 0; k < kTextsAhead && texts != end; ++k) ask_texts();
    for (const auto& [from, node] : nodes) {
      if (records != end) ask_records();
      if (blocks != end) ask_blocks();
      if (names != end) ask_names();
      if (starts != end) ask_starts();
      if (texts != end) ask_texts();
      named_entries(node.out, others, targets);
      for (const auto& [to, copies] : targets) {
        if (empty) {
          piece.push_back('>');
          empty = false;
        }
        piece.append("\n    <edge from=\"");
        escapes.append(piece, from);
        piece.append("\" to=\"");
        escapes.append(piece, to);
        piece.append("\" multiplicity=\"");
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, copies);
        piece.append(digits, end.ptr);
        piece.append("\"/>");
        // A piece ends within a node's edges too: a hub's would otherwise
        // grow one piece by copies far past its room.
        if (piece.size() >= piece_bytes) {
          emit(piece);
          // `emit` may have taken the piece's buffer, or given another:
          // the next piece gets its full room at once rather than growing
          // into it by copies.
          piece.clear();
          piece.reserve(piece_bytes + 4096);
        }
      }
    }
  }
  piece.append(empty ? "/>" : "\n  </edgelist>");
  emit(piece);
}

}  // namespace marovel
