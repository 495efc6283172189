//! The projection types repeat the user's field types, generics, visibilities and names; the
//! lints that look at such tokens stay silent on them, clippy's restriction lints included, for
//! items in public and in private modules. The items here keep these lints themselves, so that
//! any warning comes from the generated code.
#![deny(
    warnings,
    explicit_outlives_requirements,
    single_use_lifetimes,
    unreachable_pub,
    clippy::absolute_paths,
    clippy::min_ident_chars,
    clippy::pattern_type_mismatch,
    clippy::pub_with_shorthand,
    clippy::redundant_pub_crate,
    clippy::same_name_method,
    clippy::shadow_reuse,
    clippy::single_char_lifetime_names,
    clippy::type_repetition_in_bounds
)]

use core::marker::PhantomPinned;
use core::pin::{pin, Pin};

use kelvane::{kelvane, pinned_drop};

/// Items that other crates see.
pub mod public {
    use super::{kelvane, pinned_drop, PhantomPinned, Pin};

    /// Every projection named, with a lifetime and a where clause.
    #[kelvane(project = PairProjection, project_ref = PairReference, project_replace = PairOwned)]
    #[derive(Debug)]
    pub struct Pair<'text, Value>
    where
        Value: Copy,
    {
        /// The pinned field.
        #[pin]
        pub pinned: Value,
        /// A borrowed field.
        pub text: &'text str,
    }

    /// A type its crate has deprecated.
    #[deprecated = "kept for the type below"]
    #[derive(Debug)]
    pub struct Old;

    /// A pinned field of a deprecated type, which the item allows.
    #[allow(deprecated)]
    #[kelvane]
    #[derive(Debug)]
    pub struct Keeps {
        /// The deprecated field.
        #[pin]
        pub old: Old,
    }

    /// The unnamed projections of a tuple struct.
    #[kelvane(project_replace)]
    #[derive(Debug)]
    pub struct Anchored(#[pin] pub PhantomPinned, pub u32);

    /// A drop routine for a type without parameters.
    #[kelvane(PinnedDrop)]
    #[derive(Debug)]
    pub struct Closed {
        /// The pinned field.
        #[pin]
        pub pinned: PhantomPinned,
    }

    #[pinned_drop]
    impl PinnedDrop for Closed {
        fn drop(self: Pin<&mut Self>) {
            let _pinned: Pin<&mut PhantomPinned> = self.project().pinned;
        }
    }
}

/// Items that only this crate sees.
mod private {
    use super::{kelvane, pin, pinned_drop, Pin};

    #[kelvane(project = StateProjection, project_replace = StateOwned)]
    #[derive(Debug)]
    enum State<Task> {
        Running {
            #[pin]
            task: Task,
            steps: u32,
        },
        Done,
    }

    #[kelvane]
    #[derive(Debug)]
    struct Counter {
        #[pin]
        count: u32,
    }

    #[kelvane(PinnedDrop)]
    #[derive(Debug)]
    struct Flushed<'log> {
        #[pin]
        pending: u32,
        log: &'log mut u32,
    }

    #[pinned_drop]
    impl PinnedDrop for Flushed<'_> {
        fn drop(self: Pin<&mut Self>) {
            let projection = self.project();
            **projection.log += *projection.pending;
        }
    }

    #[test]
    fn private_items_project() {
        let mut state = pin!(State::Running {
            task: 4_u8,
            steps: 5
        });
        let steps = match state.as_mut().project() {
            StateProjection::Running { task, steps } => u32::from(*task) + *steps,
            StateProjection::Done => 0,
        };
        let done: Pin<&mut State<u8>> = state.as_mut();
        let _old = done.project_replace(State::Done);
        let mut counter = pin!(Counter { count: 1 });
        assert_eq!(steps + *counter.as_mut().project().count, 10);
        let mut log = 0;
        drop(Flushed {
            pending: 2,
            log: &mut log,
        });
        assert_eq!(log, 2);
    }
}

#[test]
fn public_items_project() {
    let mut pair = pin!(public::Pair {
        pinned: 1_u8,
        text: "pair"
    });
    let public::PairProjection { pinned, text } = pair.as_mut().project();
    assert_eq!((*pinned, *text), (1, "pair"));
    let owned = pair.as_mut().project_replace(public::Pair {
        pinned: 2,
        text: "new",
    });
    assert_eq!(owned.text, "pair");

    let mut anchored = pin!(public::Anchored(PhantomPinned, 3));
    assert_eq!(*anchored.as_mut().project().1, 3);
}
