#pragma once

/**
 * What the tests allow for a machine whose cores are busy with other work,
 * as a CI runner's two often are, or a developer's with builds beside: a
 * page, a reply or a control at rest that comes in a fraction of a second
 * on a quiet machine can take many seconds there. A wait for a condition
 * returns as soon as it holds, so a generous limit costs time only when the
 * test fails.
 */
namespace BusyMachine {

/// How long a test waits for what an action brings before it fails.
constexpr int TimeoutMs = 30000;

} // namespace BusyMachine
