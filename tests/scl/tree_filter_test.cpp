// The tree filter: which nodes of a server a search text and a functional constraint show.
#include "scl/tree_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scl/model_walk.h"
#include "support/test_support.h"

namespace UIEC_61850_Access {
namespace {

struct Tree_Filter : ::testing::Test {
  UIEC_Client_Decode::TIEC_Device device{test::Data_Dir() + "/scl/fixtures/model.icd"};
  Tree_Index index{device};

  // The nodes shown, in tree order, a matching node marked with "*".
  std::string Shown(const std::string& text, const std::string& fc, size_t max = 1000) const {
    const Tree_Index::Result result = index.Filter(text, fc, max);
    std::string out;
    for (size_t k = 0; k < result.shown.size(); ++k) {
      if (!out.empty()) out += " ";
      out += Node_Text(index.Entries()[static_cast<size_t>(result.shown[k])]);
      if (result.matched[k]) out += "*";
    }
    return out;
  }
};

TEST_F(Tree_Filter, Matches_Names_And_References_Without_Letter_Case) {
  const struct {
    const char *text, *fc, *shown;
  } cases[] = {
      // a reference running across a data object and its attributes
      {"tOtW.MaG.f", "", "IED1 LD0 MMXU1 TotW mag f*"},
      // a name: the node and everything below it (their references hold it)
      {"phsa", "", "IED1 LD0 MMXU1 PhV phsA* cVal* mag* f* i* ang* f* i*"},
      // a data set by its own reference, which names its node whole
      {"q0xcbr1.trip", "", "IED1 LD0 Q0XCBR1 Trip*"},
      {"ld1/ggio1.ind2", "", "IED1 LD1 GGIO1 Ind2* stVal*"},
      {"nowhere", "", ""},
      // an FC alone: its leaf attributes with their ancestors
      {"", "CO", "IED1 LD0 Q0XCBR1 Pos Oper ctlVal* origin orCat* orIdent*"},
      // text and FC: leaf attributes of other FCs are left out, other nodes match by text
      {"ind", "ST", "IED1 LD1 GGIO1 Ind1* stVal* Ind1* stVal* Ind2* stVal*"},
      {"q0xcbr1.pos", "CF", "IED1 LD0 Q0XCBR1 Pos* ctlModel* Oper* origin*"},
      // nothing asked, or an FC the server does not have: no filtered tree
      {"", "", ""},
      {"", "SP", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.text, c.fc), c.shown) << c.text << " " << c.fc;
}

TEST_F(Tree_Filter, Offers_The_Servers_Fcs_And_Limits_The_Matches_Shown) {
  EXPECT_EQ(index.FCs(), (std::vector<std::string>{"CF", "CO", "DC", "MX", "ST", "XX"}));
  const Tree_Index::Result all = index.Filter("ied1", "", 1000);
  EXPECT_EQ(all.matches, index.Entries().size());
  EXPECT_FALSE(all.truncated);
  const Tree_Index::Result first = index.Filter("ied1", "", 3);
  EXPECT_EQ(first.matches, all.matches);  // every match is counted
  EXPECT_TRUE(first.truncated);
  EXPECT_EQ(Shown("ied1", "", 3), "IED1* LD0* LLN0*");
}

// ---- the index against the filter's rule written plainly ----

using namespace UIEC_Client_Decode;

// One node of the tree with its whole reference as the model builds it (the server's name, a
// logical device's, a node's, and the model's own Reference() below), folded.
struct Plain_Node {
  const TIEC_Object* object;
  int32_t parent;
  Node_Kind kind;
  bool leaf;
  std::string fc;
  std::string reference;
};

struct Plain_Tree : Model_Visitor {
  using Model_Visitor::Enter;
  bool Enter(const TIEC_Device& device, size_t) {
    return Add(&device, Node_Kind::Server, device.Name());
  }
  bool Enter(const TIEC_LDevice& ld, size_t) {
    return Add(&ld, Node_Kind::LDevice, ld.Owner_Device()->Name() + ld.Name());
  }
  bool Enter(const TIEC_LN& ln, size_t) {
    const TIEC_LDevice& ld = *ln.Owner_LDevice();
    return Add(
        &ln, Node_Kind::LN,
        ld.Owner_Device()->Name() + ld.Name() + "/" + ln.Prefix() + ln.lnClass() + ln.Inst());
  }
  bool Enter(const TIEC_DO& dobj, size_t) { return Add(&dobj, Node_Kind::DO, dobj.Reference()); }
  bool Enter(const TIEC_DA& da, size_t) {
    Add(&da, Node_Kind::DA, da.Reference(), da.List_DA.empty(), da.FC());
    return true;
  }
  bool Enter(const TIEC_DataSet& data_set, size_t) {
    return Add(&data_set, Node_Kind::DataSet, data_set.Reference());
  }
  template <typename T>
  void Leave(const T&) {
    open.pop_back();
  }
  bool Add(const TIEC_Object* object, Node_Kind kind, const std::string& reference,
           bool leaf = false, const std::string& fc = {}) {
    nodes.push_back(
        {object, open.empty() ? -1 : open.back(), kind, leaf, fc, Fold_Case(reference)});
    open.push_back(static_cast<int32_t>(nodes.size() - 1));
    return true;
  }

  std::vector<Plain_Node> nodes;
  std::vector<int32_t> open;  // the nodes the walk is inside
};

// The filter's result, node by node: a node matches when the folded text occurs in its whole
// reference and, a leaf attribute, it has the FC.
Tree_Index::Result Plain_Filter(const std::vector<Plain_Node>& nodes, const std::string& text,
                                const std::string& fc, size_t max_matches) {
  Tree_Index::Result result;
  if (text.empty() && fc.empty()) return result;
  if (!fc.empty() && std::none_of(nodes.begin(), nodes.end(), [&](const Plain_Node& node) {
        return node.kind == Node_Kind::DA && node.fc == fc;
      }))
    return result;
  const std::string needle = Fold_Case(text);
  std::vector<uint8_t> mark(nodes.size(), 0);  // 1: an ancestor of a match, 2: a match
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Plain_Node& node = nodes[i];
    const bool has_text = node.reference.find(needle) != std::string::npos;
    const bool has_fc =
        node.kind == Node_Kind::DA && node.leaf ? fc.empty() || node.fc == fc : !needle.empty();
    if (!has_text || !has_fc) continue;
    if (++result.matches > max_matches) {
      result.truncated = true;
      continue;
    }
    mark[i] = 2;
    for (int32_t p = node.parent; p >= 0; p = nodes[static_cast<size_t>(p)].parent)
      if (mark[static_cast<size_t>(p)] == 0) mark[static_cast<size_t>(p)] = 1;
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (mark[i] == 0) continue;
    result.shown.push_back(static_cast<int32_t>(i));
    result.matched.push_back(mark[i] == 2);
  }
  return result;
}

// Texts cut from the references themselves: from every `step`-th node a piece of 1 to 12 bytes
// at a place that moves from node to node, so that they start and end in names and across
// separators at every level.
std::vector<std::string> Pieces_Of(const std::vector<Plain_Node>& nodes, size_t step) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < nodes.size(); i += step) {
    const std::string& reference = nodes[i].reference;
    if (reference.empty()) continue;
    const size_t from = (i * 7) % reference.size();
    pieces.push_back(reference.substr(from, 1 + i % 12));
  }
  return pieces;
}

// Compares the index of `device` with the plain rule for every text and FC, each with no limit,
// a limit that cuts the matches and a limit of one.
void Expect_Plain_Results(const TIEC_Device& device, const std::vector<std::string>& texts,
                          const std::vector<std::string>& fcs) {
  const Tree_Index index(device);
  Plain_Tree plain;
  Walk_Model(device, plain);
  const std::vector<Plain_Node>& nodes = plain.nodes;
  // The same nodes in the same order.
  ASSERT_EQ(index.Entries().size(), nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Tree_Index::Entry& entry = index.Entries()[i];
    ASSERT_EQ(entry.object, nodes[i].object) << i;
    ASSERT_EQ(entry.parent, nodes[i].parent) << i;
    ASSERT_EQ(entry.kind, nodes[i].kind) << i;
    ASSERT_EQ(entry.leaf, nodes[i].leaf) << i;
    if (entry.kind == Node_Kind::DA) {
      ASSERT_EQ(index.FCs().at(entry.fc), nodes[i].fc) << i;
    }
  }
  for (const std::string& text : texts)
    for (const std::string& fc : fcs)
      for (const size_t max : {size_t{1000000}, size_t{7}, size_t{1}}) {
        const Tree_Index::Result got = index.Filter(text, fc, max);
        const Tree_Index::Result want = Plain_Filter(nodes, text, fc, max);
        const std::string what =
            "text \"" + text + "\" fc \"" + fc + "\" max " + std::to_string(max);
        ASSERT_EQ(got.matches, want.matches) << what;
        ASSERT_EQ(got.truncated, want.truncated) << what;
        ASSERT_EQ(got.shown, want.shown) << what;
        ASSERT_EQ(got.matched, want.matched) << what;
      }
}

// Texts inside a name, across separators, over several levels, whole references, single
// characters, texts longer than any name they touch, in either letter case.
const std::vector<std::string> Fixture_Texts = {"xcb",
                                                "tot",
                                                "stval",
                                                "StVaL",
                                                "PHSA",
                                                "xcbr1.po",
                                                "/xc",
                                                "ld0/",
                                                "1ld",
                                                "ied1ld0",
                                                "d0/q0",
                                                "ld0/mmxu1.totw.mag",
                                                "mmxu1.phv.phsa.cval.mag.f",
                                                "ied1ld0/mmxu1.totw.mag.f",
                                                "ied1ld0/mmxu1.totw.mag.f.x",
                                                "w.mag.f",
                                                "totwx",
                                                "a",
                                                ".",
                                                "/",
                                                "1",
                                                "i",
                                                "lln0.meas",
                                                "ld0/lln0",
                                                "q0xcbr1.trip",
                                                ".status",
                                                "ggio9.ign",
                                                "nowhere",
                                                "ctlval",
                                                "oper.origin.orc"};
const std::vector<std::string> Fixture_Fcs = {"", "ST", "MX", "CO", "CF", "SP"};

TEST(Tree_Filter_Plain, Fixture_Gives_What_Each_Whole_Reference_Gives) {
  const TIEC_Device device(test::Data_Dir() + "/scl/fixtures/model.icd");
  Plain_Tree plain;
  Walk_Model(device, plain);
  std::vector<std::string> texts = Fixture_Texts;
  for (std::string& piece : Pieces_Of(plain.nodes, 3)) texts.push_back(std::move(piece));
  Expect_Plain_Results(device, texts, Fixture_Fcs);
}

// A server whose attributes nest deeper than any real one, with names in both letter cases, a
// logical node zero with a prefix and an instance (its data sets are named by the node's class
// alone) and data sets of other nodes.
std::unique_ptr<TIEC_Device> Deep_Server(size_t levels) {
  auto device = std::make_unique<TIEC_Device>();
  device->Set_Name("Deep_IED");
  TIEC_LDevice& ld = device->Add_LDevice("Ld0");
  TIEC_LN& lln0 = device->Add_LN(ld, "LLN0", "2", "P");
  device->Add_DataSet(lln0, "Ds");
  TIEC_DO& mod = device->Add_DO(lln0, "Mod");
  device->Add_DA(mod, "stVal", "INT32", "ST");
  TIEC_LN& xcbr = device->Add_LN(ld, "XCBR", "1", "Q0");
  TIEC_DO& pos = device->Add_DO(xcbr, "Pos");
  TIEC_DO& sub = device->Add_DO(pos, "Sub");
  device->Add_DA(sub, "q", "Quality", "ST");
  TIEC_DA* da = &device->Add_DA(pos, "Oper", "Struct", "CO");
  for (size_t level = 0; level < levels; ++level) {
    device->Add_DA(*da, "x" + std::to_string(level), "INT32", level % 2 ? "CO" : "ST");
    da = &device->Add_DA(*da, "Lvl" + std::to_string(level), "Struct", "CO");
  }
  device->Add_DA(*da, "Last", "BOOLEAN", "CO");
  device->Add_DA(pos, "stVal", "Dbpos", "ST");
  device->Add_DataSet(xcbr, "Trips");
  TIEC_LN& other = device->Add_LN(device->Add_LDevice("LD1"), "LLN0");
  device->Add_DataSet(other, "Plain");
  // Names that repeat their own starts, where a text found in part must be taken up again at
  // the right place: a data object aa and one below it, each with the attributes aab, aaab, ...
  TIEC_LN& ggio = device->Add_LN(ld, "GGIO", "1", "Aa");
  TIEC_DO& repeat = device->Add_DO(ggio, "aA");
  for (TIEC_DO* dobj : {&repeat, &device->Add_DO(repeat, "aa")})
    for (const char* name : {"aab", "AAAB", "aba", "abaab", "a"})
      device->Add_DA(*dobj, name, "INT32", "ST");
  return device;
}

TEST(Tree_Filter_Plain, Deep_Server_Gives_What_Each_Whole_Reference_Gives) {
  // 150 levels: the deepest references run past 1 KB.
  const std::unique_ptr<TIEC_Device> device = Deep_Server(150);
  Plain_Tree plain;
  Walk_Model(*device, plain);
  std::vector<std::string> texts = {"lvl149",      "lvl5.lvl6",
                                    ".lvl1",       "lvl",
                                    "l",           "LAST",
                                    "x14",         "q0xcbr1.pos.oper",
                                    "pos.sub.q",   "plln02",
                                    "lln0.ds",     "plln02.ds",
                                    "ld1/lln0.pl", "xcbr1.trips",
                                    "ld0/q0xcbr",  "oper.lvl0.x",
                                    "deep_ied",    "DEEP_IEDLD0/Q0XCBR1.POS.OPER.LVL0.LVL1",
                                    "lvl1.lvl1",   "lvl14.lvl1",
                                    "l.l",         "aaa",
                                    "aab",         "a.aab",
                                    "aa.aab.aaab", "abaab.a",
                                    "aba.abaab",   "ab.a",
                                    "aaab.aba",    "ggio1.aa"};
  for (std::string& piece : Pieces_Of(plain.nodes, 5)) texts.push_back(std::move(piece));
  Expect_Plain_Results(*device, texts, {"", "ST", "CO"});
}

TEST(Tree_Filter_Plain, Deepest_Node_Matches_By_The_Start_Of_Its_Reference) {
  // The whole reference counts however long: the deepest attribute's runs to nearly 1 KB.
  const std::unique_ptr<TIEC_Device> device = Deep_Server(150);
  const Tree_Index index(*device);
  const auto& entries = index.Entries();
  const auto last = std::find_if(entries.begin(), entries.end(), [](const Tree_Index::Entry& e) {
    return e.kind == Node_Kind::DA && Node_Text(e) == "Last";
  });
  ASSERT_NE(last, entries.end());
  ASSERT_GT(static_cast<const TIEC_DA*>(last->object)->Reference().size(), 900u);
  const Tree_Index::Result result = index.Filter("deep_iedLD0/q0", "", 1000000);
  const auto place = std::find(result.shown.begin(), result.shown.end(), last - entries.begin());
  ASSERT_NE(place, result.shown.end());
  EXPECT_TRUE(result.matched[static_cast<size_t>(place - result.shown.begin())]);
}

TEST(Tree_Filter_Plain, Sample_Files_Give_What_Each_Whole_Reference_Gives) {
  RQ_SCL_SAMPLES_OR_SKIP();
  const std::vector<std::string> files = test::Scl_Sample_Files();
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const TIEC_Device device(file);
    Plain_Tree plain;
    Walk_Model(device, plain);
    std::vector<std::string> texts = {"stval", "lln0.", "mag.f", "a", ".", "/", "q0"};
    for (std::string& piece : Pieces_Of(plain.nodes, plain.nodes.size() / 40 + 1))
      texts.push_back(std::move(piece));
    Expect_Plain_Results(device, texts, {"", "ST", "MX"});
  }
}

}  // namespace
}  // namespace UIEC_61850_Access
