//! Items for every argument, used through their projections; each
//! compatibility crate compiles this module under its own edition and
//! crate attributes, with `core` only.

use core::cell::Cell;
use core::marker::PhantomPinned;
use core::pin::Pin;

use kelvane::{kelvane, pinned_drop};

#[kelvane(project = PairProj, project_ref = PairRef, project_replace = PairOwn)]
pub struct Pair<T, U> {
    #[pin]
    pub pinned: T,
    pub unpinned: U,
}

#[kelvane(project = StateProj, project_ref = StateRef, project_replace = StateOwn)]
pub enum State<F, T> {
    Running(#[pin] F),
    Done { output: T },
    Empty,
}

#[kelvane(PinnedDrop)]
pub struct Counted<'a> {
    #[pin]
    pinned: PhantomPinned,
    drops: &'a Cell<u32>,
}

#[pinned_drop]
impl<'a> PinnedDrop for Counted<'a> {
    fn drop(self: Pin<&mut Self>) {
        let drops = self.project().drops;
        drops.set(drops.get() + 1);
    }
}

#[kelvane(!Unpin)]
pub struct Anchored(#[pin] pub u8, pub u8);

#[kelvane(UnsafeUnpin)]
pub struct Opaque<T> {
    #[pin]
    pub inner: T,
}

impl<'a> Counted<'a> {
    pub fn new(drops: &'a Cell<u32>) -> Self {
        Counted {
            pinned: PhantomPinned,
            drops,
        }
    }
}

/// Adds `by` to the unpinned field and hands out the pinned one.
pub fn bump<T, U: Copy + core::ops::AddAssign>(pair: Pin<&mut Pair<T, U>>, by: U) -> Pin<&mut T> {
    let PairProj { pinned, unpinned } = pair.project();
    *unpinned += by;
    pinned
}

/// Takes the output out of a finished state, leaving it empty.
pub fn take_output<F, T>(state: Pin<&mut State<F, T>>) -> Option<T> {
    match state.project_replace(State::Empty) {
        StateOwn::Done { output } => Some(output),
        StateOwn::Running(_) | StateOwn::Empty => None,
    }
}

/// Whether the state still runs, read through the shared projection.
pub fn is_running<F, T>(state: Pin<&State<F, T>>) -> bool {
    match state.project_ref() {
        StateRef::Running(_) => true,
        StateRef::Done { .. } | StateRef::Empty => false,
    }
}

/// Sums both fields of an `Anchored`, projecting it and an `Opaque` in place.
pub fn anchored_sum(anchored: Pin<&mut Anchored>, opaque: Pin<&Opaque<u8>>) -> u8 {
    let this = anchored.project();
    *this.1 += 1;
    *this.0 + *this.1 + *opaque.project_ref().inner
}

/// Compiles only for `Unpin` types.
pub fn assert_unpin<T: Unpin>() {}

#[cfg(test)]
mod tests {
    use core::pin::pin;

    use super::*;

    #[test]
    fn projections_reach_the_fields() {
        let mut pair = pin!(Pair {
            pinned: 1u8,
            unpinned: 10u32,
        });
        assert_eq!(*bump(pair.as_mut(), 5), 1);
        let PairRef { unpinned, .. } = pair.as_ref().project_ref();
        assert_eq!(*unpinned, 15);
        let PairOwn { pinned, unpinned } = pair.as_mut().project_replace(Pair {
            pinned: 2,
            unpinned: 0,
        });
        let _: core::marker::PhantomData<u8> = pinned;
        assert_eq!(unpinned, 15);
        assert_eq!(pair.unpinned, 0);

        let mut anchored = pin!(Anchored(1, 2));
        let opaque = pin!(Opaque { inner: 4u8 });
        assert_eq!(anchored_sum(anchored.as_mut(), opaque.as_ref()), 8);
        assert_unpin::<Pair<u8, PhantomPinned>>();
    }

    #[test]
    fn enum_replace_takes_the_output() {
        let mut state = pin!(State::<(), u8>::Running(()));
        assert!(is_running(state.as_ref()));
        if matches!(state.as_mut().project(), StateProj::Running(_)) {
            state.set(State::Done { output: 7 });
        }
        assert_eq!(take_output(state.as_mut()), Some(7));
        assert_eq!(take_output(state.as_mut()), None);
        assert!(!is_running(state.as_ref()));
    }

    #[test]
    fn pinned_drop_runs_once() {
        let drops = Cell::new(0);
        {
            let _counted = pin!(Counted::new(&drops));
            assert_eq!(drops.get(), 0);
        }
        assert_eq!(drops.get(), 1);
    }
}
