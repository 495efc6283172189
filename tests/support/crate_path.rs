//! Items that reach the runtime crate through `crate = ...`, by the path `crate::runtime`
//! that the including crate declares at its root, written as a path and as a string.

use core::cell::Cell;
use core::marker::PhantomData;
use core::pin::{pin, Pin};

use crate::runtime::{kelvane, pinned_drop};

/// A struct with an owned projection.
#[kelvane(crate = crate::runtime, project_replace = PairOwn)]
#[derive(Debug)]
pub struct Pair<T> {
    /// A pinned field.
    #[pin]
    pub pinned: T,
    /// An unpinned field.
    pub unpinned: u32,
}

/// An enum with a drop routine.
#[kelvane(PinnedDrop, project = SlotProj, crate = "crate::runtime")]
#[derive(Debug)]
pub enum Slot<'a> {
    /// Counts its drops.
    Full {
        /// A pinned field.
        #[pin]
        value: u8,
        /// The drop counter.
        drops: &'a Cell<u32>,
    },
    /// No fields.
    Empty,
}

#[pinned_drop(crate = crate::runtime)]
impl PinnedDrop for Slot<'_> {
    fn drop(self: Pin<&mut Self>) {
        if let SlotProj::Full { drops, .. } = self.project() {
            drops.set(drops.get() + 1);
        }
    }
}

/// Uses the projections and the drop routine of the items above.
///
/// # Panics
///
/// When a projection reaches the wrong value, or the drop routine runs too often or too rarely.
pub fn exercise() {
    let mut pair = pin!(Pair {
        pinned: 1_u8,
        unpinned: 2,
    });
    *pair.as_mut().project().unpinned += 1;
    let PairOwn {
        pinned: PhantomData,
        unpinned,
    } = pair.as_mut().project_replace(Pair {
        pinned: 4,
        unpinned: 5,
    });
    assert_eq!((unpinned, *pair.as_ref().project_ref().pinned), (3, 4));

    let drops = Cell::new(0);
    {
        let mut slot = pin!(Slot::Full {
            value: 6,
            drops: &drops,
        });
        let SlotProj::Full { value, .. } = slot.as_mut().project() else {
            unreachable!("the slot is `Full`");
        };
        assert_eq!(*value, 6);
    }
    assert_eq!(drops.get(), 1);
}
