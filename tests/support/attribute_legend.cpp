/*
 * Pairs each picture letter with the attribute the given table holds for it, so the legend follows
 * that table's scheme; only '.' takes a constant.
 */
#include "tests/support/attribute_legend.h"

namespace LorTest {

Legend AttributeLegend(const Lor19::Attributes& a) {
  return {{'g', a.background},   {'.', kShadow},     {'l', a.list},      {'d', a.frameDark},
          {'b', a.frameBright},  {'h', a.highlight}, {'p', a.panel},     {'B', a.panelBright},
          {'D', a.panelDark},    {'k', a.keyBar},    {'K', a.keyBarHot}, {'m', a.dimmedKeyBar},
          {'x', a.disabledItem}, {'r', a.keyPress}};
}

}  // namespace LorTest
