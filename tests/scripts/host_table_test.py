#!/usr/bin/env python3
"""scripts/host_table.py: declarations read back from the contract's checks,
adapters with their groups, and a check the table cannot place stops it."""

import os
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import host_table  # noqa: E402

CONTRACT = """
// A result is written below as the library needs it, else one of
//   BoolOrInteger   a yes/no answer: bool or any integer type
//   AnyResult       not used by the library
#define CAMLINK_HOST_OPERATION(Id, Class, Member, ...) unused
CAMLINK_HOST_OPERATION(LogInstance, COutputLog, GetInstance, COutputLog* (*)());
CAMLINK_HOST_OPERATION(TcDropFlag, CTimecode, GetDropFlag, BoolOrInteger (CTimecode::*)());
CAMLINK_HOST_OPERATION(TcGetData, CTimecode, GetData, int (CTimecode::*)(unsigned char*) const);
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
CAMLINK_HOST_OPERATION(Shot3DPair, CShot, Get3DPair,
                       I3DPair* (CShot::*)() const);
#endif
CAMLINK_HOST_CONSTANT(CodecLumenHd, CCodec, LUMENHD, const CCodec);
CAMLINK_HOST_ADAPTER(ShotPair, I3DPair*, ShotPair, (const CShot&), Arg<V, const CShot&>());
static_assert(std::is_copy_constructible<CShot>::value,
              "host value CShot must be "
              "copied by the caller");
struct VirtualInCShot : CShot {
  CAMLINK_RESULT_OF(CShot, GetClipList(std::declval<CClipIterator&>()))
  GetClipList(CClipIterator&) const override;
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
  I3DPair* Get3DPair() const override;
#endif
};
"""

ADAPTERS = """
#if !defined(CAMLINK_HOST_ADAPTS_SHOT_PAIR)
inline I3DPair* ShotPair(const CShot& shot) { return shot.Get3DPair(); }
#endif
"""


class HostTableTest(unittest.TestCase):
    def table(self, contract):
        with tempfile.TemporaryDirectory() as work:
            paths = Path(work) / "contract.cpp", Path(work) / "adapters.h"
            paths[0].write_text(contract)
            paths[1].write_text(ADAPTERS)
            with mock.patch.object(host_table, "CONTRACT", paths[0]), \
                    mock.patch.object(host_table, "ADAPTERS", paths[1]):
                return host_table.table()

    def test_declarations_as_a_host_writes_them(self):
        text = self.table(CONTRACT)
        self.assertIn("| `COutputLog` | `GetInstance` | `static COutputLog* GetInstance()` | always |",
                      text)
        self.assertIn("`int GetData(unsigned char*) const`", text)
        self.assertIn("| `CShot` | `Get3DPair` | `virtual I3DPair* Get3DPair() const` | by the "
                      "default adapters (`CAMLINK_HOST_ADAPTS_SHOT_PAIR` not defined) |", text)
        self.assertIn("`static const CCodec LUMENHD`", text)
        self.assertIn("| `ShotPair` | `(const CShot&)` | `I3DPair*` | "
                      "`CAMLINK_HOST_ADAPTS_SHOT_PAIR` |", text)
        self.assertIn("- host value CShot must be copied by the caller", text)

    def test_a_result_the_library_takes_in_several_types_is_explained(self):
        text = self.table(CONTRACT)
        self.assertIn("| `CTimecode` | `GetDropFlag` | `BoolOrInteger GetDropFlag()` | always |",
                      text)
        self.assertIn("- `BoolOrInteger`: a yes/no answer: bool or any integer type", text)
        self.assertIn("- `AnyResult`: not used by the library", text)
        # The probe's member is found behind the macro that gives its result.
        virtual = host_table.virtual_members(CONTRACT)
        self.assertEqual(virtual, {("CShot", "GetClipList"), ("CShot", "Get3DPair")})

    def test_a_contract_that_does_not_explain_its_results_stops_it(self):
        unexplained = "\n".join(line for line in CONTRACT.split("\n")
                                if not line.startswith("//   "))
        with self.assertRaises(SystemExit):
            self.table(unexplained)

    def test_a_check_it_cannot_place_stops_it(self):
        broken = CONTRACT + "CAMLINK_HOST_OPERATION(Odd, CClip, Odd, int);\n"
        with self.assertRaises((SystemExit, ValueError)):
            self.table(broken)


if __name__ == "__main__":
    unittest.main()
