// Generated modules run against a stand-in script namespace.
#include <gtest/gtest.h>

#include "gen_testutil.h"

using namespace gentest;

TEST(GenBehaviour, LoopsSwitchesAndConcatenationRunAsScripted) {
    const QString module = convert(readFile(fixture("behaviour.qs.xml")));
    const QString got = runPython(module,
                                  "print(form.forContinue())\n"
                                  "print(form.nestedFor())\n"
                                  "print(form.testOnce())\n"
                                  "print(','.join(form.switchBreak(x) for x in (1, 2, 3, 4, 5, 9)))\n"
                                  "print(form.doWhile())\n"
                                  "print(form.strMode(1), form.strMode2(1))\n"
                                  "print(form.eqq('a', 'a'), form.eqq(1, 1), form.eqq(1, 2), form.isNull(None))\n"
                                  "print(form.flags(), form.notCmp(2, True))\n"
                                  "print(form.lengths('abc'), form.lengths(''))\n"
                                  "print(form.inc(), form.keys())\n");
    EXPECT_EQ(got,
              ",0,1,3,4\n"
              "00;02;|10;12;20;22;|\n"
              "5\n"
              "ab,b,c,d,we,z\n"
              "134/1\n"
              "2x x11\n"
              "True True False False\n"
              "13 False\n"
              "3:2:False 0:2:True\n"
              "313 1\n");
}
