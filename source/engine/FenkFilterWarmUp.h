#pragma once

// Runs every filter block kernel the processor picks (LADDER, the SVF types,
// CMB, DIODE, FORMANT and PHASER) through each of its code paths once, on
// scratch blocks and channels of its own: cutoffs and resonances that hold
// and that move, given and worked-out prewarps, both slopes, every lane
// group count, one sample and longer runs, a lane that ends mid-run. The
// render reaches some of those paths only in a later block (a cutoff and
// resonance that hold, say), and a code page executed for the first time
// there would fault on the audio thread; run here, those pages are mapped
// while the processor is prepared.
// The scratch lives on fresh pages of its own and is released before this
// returns; nothing else is read or written, so the sound is untouched.
// Each family is warmed when its block's rows come in (LADDER's at prepare),
// so that a patch maps only the code its filters run.
// Any thread but the audio thread (prepare, the rows' commit); takes about
// a millisecond.
namespace fenkfilter
{
enum class KernelFamily { ladder, svf, other, reso };
void warmFilterBlockKernels (KernelFamily family) noexcept;
} // namespace fenkfilter
