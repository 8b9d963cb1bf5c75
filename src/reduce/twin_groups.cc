#include "reduce/twin_groups.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "base/switches.h"

namespace marovel {

void TwinGroups::SortedNames::insert(NameId name) {
  if (!spilled_) {
    NameId* const begin = in_place_.data();
    NameId* const end = begin + in_place_size_;
    NameId* const at = std::lower_bound(begin, end, name);
    if (at != end && *at == name) return;
    if (in_place_size_ < kInPlace) {
      std::copy_backward(at, end, end + 1);
      *at = name;
      ++in_place_size_;
      return;
    }
    auto spilled = std::make_unique<Spilled>();
    spilled->flat.reserve(kInPlace + 1);
    spilled->flat.assign(begin, end);
    spilled_ = std::move(spilled);
    in_place_size_ = 0;
  }
  std::vector<NameId>& flat = spilled_->flat;
  if (spilled_->tree) {
    spilled_->tree->insert(name);
    return;
  }
  const auto at = std::lower_bound(flat.begin(), flat.end(), name);
  if (at != flat.end() && *at == name) return;
  if (flat.size() < kFlatLimit) {
    flat.insert(at, name);
    return;
  }
  spilled_->tree = std::make_unique<std::set<NameId>>(flat.begin(), flat.end());
  spilled_->tree->insert(name);
  flat = {};
}

void TwinGroups::SortedNames::erase(NameId name) {
  if (!spilled_) {
    NameId* const begin = in_place_.data();
    NameId* const end = begin + in_place_size_;
    NameId* const at = std::lower_bound(begin, end, name);
    if (at == end || *at != name) return;
    std::copy(at + 1, end, at);
    --in_place_size_;
    return;
  }
  if (spilled_->tree) {
    spilled_->tree->erase(name);
    return;
  }
  std::vector<NameId>& flat = spilled_->flat;
  const auto at = std::lower_bound(flat.begin(), flat.end(), name);
  if (at != flat.end() && *at == name) flat.erase(at);
}

NameId TwinGroups::SortedNames::smallest() const {
  assert(!empty());
  if (!spilled_) return in_place_[0];
  return spilled_->tree ? *spilled_->tree->begin() : spilled_->flat[0];
}

std::pair<NameId, NameId> TwinGroups::SortedNames::two_smallest() const {
  assert(size() >= 2);
  std::array<NameId, 2> two;
  smallest_few(two);
  return {two[0], two[1]};
}

size_t TwinGroups::SortedNames::smallest_few(std::span<NameId> names) const {
  size_t count = 0;
  const auto take = [&](const auto& sorted) {
    for (auto at = sorted.begin(); at != sorted.end() && count < names.size();
         ++at)
      names[count++] = *at;
  };
  if (!spilled_) {
    take(std::span(in_place_.data(), in_place_size_));
  } else if (spilled_->tree) {
    take(*spilled_->tree);
  } else {
    take(spilled_->flat);
  }
  return count;
}

void TwinGroups::SortedNames::clear() {
  in_place_size_ = 0;
  spilled_.reset();
}

std::optional<std::pair<NameId, NameId>> TwinGroups::Members::twins() const {
  // at() at q takes q's first twin that may go. With two removable members,
  // the smallest member has one (the smallest removable member other than
  // itself); with one, p, every other member has p and p has none.
  if (removable.size() >= 2) {
    const auto [first, second] = removable.two_smallest();
    if (!kept.empty() && kept.smallest() < first)
      return std::pair{kept.smallest(), first};
    return std::pair{first, second};
  }
  if (removable.size() == 1 && !kept.empty())
    return std::pair{kept.smallest(), removable.smallest()};
  return std::nullopt;
}

TwinGroups::TwinGroups(size_t names, size_t nodes, const KeptNames* kept)
    : grouped_(names, false),
      is_offered_(names, false),
#ifndef NDEBUG
      key_of_(names, kNone),
#endif
      heads_(names),
      kept_(kept) {
  // At most three quarters full: probes stay short (five slots share a
  // cache line), and the table of half a million nodes takes 2^20 slots,
  // not 2^21.
  const size_t slots = std::bit_ceil(std::max<size_t>(nodes + nodes / 3, 16));
  slots_.resize(slots);
  log2_ = std::countr_zero(slots);
  // A group with members of its own has two nodes or more: room for as
  // many such groups as the nodes allow, so that the records never move.
  // Pages never filled are never touched.
  members_of_.reserve(nodes / 2);
}

size_t TwinGroups::find(uint64_t key) const {
  const LinearProbing probing = table();
  return probing.probe(probing.home(key), [&](size_t at) {
    const uint64_t at_key = slots_[at].key();
    return at_key == key || at_key == kNone;
  });
}

void TwinGroups::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  ++log2_;
  for (const Slot& slot : old)
    if (!slot.empty()) slots_[find(slot.key())] = slot;
}

uint32_t TwinGroups::new_members() {
  if (!free_members_.empty()) {
    const uint32_t members = free_members_.back();
    free_members_.pop_back();
    return members;
  }
  members_of_.emplace_back();
  return static_cast<uint32_t>(members_of_.size() - 1);
}

std::optional<NameId> TwinGroups::head_of(const Slot& slot) const {
  if (slot.empty() || slot.single()) return std::nullopt;
  const auto twins = members_of_[slot.members()].twins();
  if (!twins) return std::nullopt;
  return twins->first;
}

void TwinGroups::rehead(std::optional<NameId> before,
                        std::optional<NameId> after) {
  // Most changes leave a group's head as it was; the queue is touched only
  // when it moves, so that it does not fill with copies of one head.
  if (before == after) return;
  if (before) heads_.erase(*before);
  if (after) heads_.insert(*after);
}

void TwinGroups::add(NameId name, const NetNode& node) {
  // A node offered twice in one step (a footprint may list it twice) is
  // grouped once.
  if (grouped_[name] || !is_twin_candidate(node)) return;
  // The name may still sit in the group it left, which may be the one it
  // joins.
  flush_leaving();
  const uint64_t key = twin_key(node);
  grouped_[name] = true;
#ifndef NDEBUG
  key_of_[name] = key;
#endif
  ++members_;
  size_t at = find(key);
  if (slots_[at].empty()) {
    if (4 * (groups_ + 1) > 3 * slots_.size()) {
      grow();
      at = find(key);
    }
    slots_[at] = Slot(key, name);
    ++groups_;
    return;
  }
  Slot& slot = slots_[at];
  const std::optional<NameId> head = head_of(slot);
  if (slot.single()) {
    const NameId alone = slot.alone();
    slot.set_members(new_members());
    side_of(members_of_[slot.members()], alone).insert(alone);
  }
  Members& members = members_of_[slot.members()];
  side_of(members, name).insert(name);
  rehead(head, head_of(slot));
}

void TwinGroups::offer(NameId name) {
  if (is_offered_[name]) return;
  is_offered_[name] = true;
  offered_.push_back(name);
}

void TwinGroups::settle(const NodeMap& nodes) {
  flush_leaving();
  for (const NameId name : offered_) {
    is_offered_[name] = false;
    if (const NetNode* node = nodes.find(name)) add(name, *node);
  }
  offered_.clear();
}

void TwinGroups::remove(NameId name, const NetNode& node) {
  if (!grouped_[name]) return;
  const uint64_t key = twin_key(node);
  assert(key == key_of_[name]);
  grouped_[name] = false;
  --members_;
#if MAROVEL_DEFER_JOINS
  // The batch is small enough to stay in the cache.
  constexpr size_t kBatch = 1024;
  leaving_.push_back({name, key});
  if (leaving_.size() >= kBatch) flush_leaving();
#else
  leave(name, key);
#endif
}

void TwinGroups::flush_leaving() {
  constexpr size_t kAhead = 16;
  const LinearProbing probing = table();
  for (size_t k = 0; k < leaving_.size(); ++k) {
    if (k + kAhead < leaving_.size())
      prefetch_memory(&slots_[probing.home(leaving_[k + kAhead].key)]);
    leave(leaving_[k].name, leaving_[k].key);
  }
  leaving_.clear();
}

void TwinGroups::leave(NameId name, uint64_t key) {
  const size_t at = find(key);
  Slot& slot = slots_[at];
  assert(slot.key() == key);
  if (slot.single()) {
    assert(slot.alone() == name);
    const LinearProbing probing = table();
    probing.erase(
        at, [&](size_t k) { return slots_[k].empty(); },
        [&](size_t k) { return probing.home(slots_[k].key()); },
        [&](size_t from, size_t to) { slots_[to] = slots_[from]; },
        [&](size_t k) { slots_[k] = Slot{}; });
    --groups_;
    return;
  }
  const std::optional<NameId> head = head_of(slot);
  Members& members = members_of_[slot.members()];
  side_of(members, name).erase(name);
  if (members.size() == 1) {
    free_members_.push_back(slot.members());
    slot.set_alone(members.only());
    members.clear();
  }
  rehead(head, head_of(slot));
}

void TwinGroups::prefetch_next_groups(NameId head, const NodeMap& nodes,
                                      const NodeMap& others,
                                      const Aggregates& aggregates) {
  // A group gives a match per twin it loses: the heads after it stay the
  // same until it is done, and the call from it again does nothing.
  ahead_.advance(
      head, [&](NameId name) { return heads_.next_after(name); },
      [&](NameId name, int link) {
        prefetch_link(name, link, nodes, others, aggregates);
      });
}

void TwinGroups::prefetch_link(NameId name, int link, const NodeMap& nodes,
                               const NodeMap& others,
                               const Aggregates& aggregates) const {
  const NetNode* node = node_link(nodes, aggregates, name, link, kAheadLinks);
  if (node == nullptr || !is_twin_candidate(*node)) return;
  const uint64_t key = twin_key(*node);
  const NodeId input = twin_key_input(key), output = twin_key_output(key);
  if (link == 4) {
    prefetch_memory(&slots_[table().home(key)]);
    others.prefetch_slot(input);
    others.prefetch_slot(output);
    return;
  }
  const Slot& slot = slots_[find(key)];
  if (slot.key() != key || slot.single()) return;
  if (link == 3) {
    prefetch_memory(&members_of_[slot.members()]);
    others.prefetch_node(input);
    others.prefetch_node(output);
    return;
  }
  // The twins the group's steps remove, the first few of them.
  std::array<NameId, 4> removed;
  const size_t count =
      members_of_[slot.members()].removable.smallest_few(removed);
  if (link == 2) {
    for (size_t k = 0; k < count; ++k) {
      nodes.prefetch_slot(nodes.id_of(removed[k]));
      others.prefetch_id(removed[k]);
      aggregates.prefetch(removed[k]);
    }
    if (const NetNode* in = others.node(input)) in->out.prefetch();
    if (const NetNode* out = others.node(output)) out->in.prefetch();
    return;
  }
  for (size_t k = 0; k < count; ++k) {
    nodes.prefetch_node(nodes.id_of(removed[k]));
    others.prefetch_slot(others.id_of(removed[k]));
  }
}

TwinGroups::Twins TwinGroups::twins_at(uint64_t key,
                                       [[maybe_unused]] NameId head) const {
  const Slot& slot = slots_[find(key)];
  const auto twins = members_of_[slot.members()].twins();
  assert(twins && twins->first == head);
  return Twins{twins->first, twins->second, key};
}

}  // namespace marovel
