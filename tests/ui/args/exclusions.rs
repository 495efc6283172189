// Arguments that exclude each other are reported at `PinnedDrop` and `UnsafeUnpin`, wherever
// they stand. The item is generated all the same, with neither side's `Drop` or `Unpin` impl,
// so that the impls the user wrote for either argument and the uses of the projections report
// nothing more.
use std::pin::Pin;

use kelvane::{kelvane, pinned_drop, UnsafeUnpin};

#[kelvane(project_replace, PinnedDrop)]
struct Guard<F> {
    #[pin]
    future: F,
    polls: u32,
}

#[pinned_drop]
impl<F> PinnedDrop for Guard<F> {
    fn drop(self: Pin<&mut Self>) {
        let _: &mut u32 = self.project().polls;
    }
}

#[kelvane(PinnedDrop, project_replace = SlotOwn)]
enum Slot<F> {
    Pending(#[pin] F),
    Empty,
}

#[pinned_drop]
impl<F> PinnedDrop for Slot<F> {
    fn drop(self: Pin<&mut Self>) {}
}

#[kelvane(!Unpin, UnsafeUnpin)]
struct Anchored<F> {
    #[pin]
    future: F,
}

// SAFETY: `Anchored` is `Unpin` only where its pinned field is.
unsafe impl<F: Unpin> UnsafeUnpin for Anchored<F> {}

// Both, `PinnedDrop` against `project_replace` first, and an error that follows them.
#[kelvane(UnsafeUnpin, !Unpin, PinnedDrop, project_replace)]
struct Both;

#[pinned_drop]
impl PinnedDrop for Both {
    fn drop(self: Pin<&mut Self>) {}
}

// SAFETY: `Both` has no pinned field.
unsafe impl UnsafeUnpin for Both {}

// A name taken twice is an error of the arguments, found before the exclusions.
#[kelvane(UnsafeUnpin, !Unpin, PinnedDrop, project_replace = P, project = P)]
struct NameBeforeExclusion(#[pin] u8);

#[pinned_drop]
impl PinnedDrop for NameBeforeExclusion {
    fn drop(self: Pin<&mut Self>) {}
}

fn main() {
    let mut guard = Box::pin(Guard { future: (), polls: 0 });
    let _: u32 = guard.as_mut().project_replace(Guard { future: (), polls: 1 }).polls;
    let mut slot = Box::pin(Slot::<()>::Empty);
    let _: SlotOwn<()> = slot.as_mut().project_replace(Slot::Empty);
    let mut anchored = Box::pin(Anchored { future: () });
    let _: Pin<&mut ()> = anchored.as_mut().project().future;
}
