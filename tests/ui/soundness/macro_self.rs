// `Self` that only a macro produces, in a pinned field type, means the item in the generated
// `Unpin` impl as it does in the item, so the item is not `Unpin`.
use std::marker::PhantomPinned;

use kelvane::kelvane;

fn assert_unpin<T: ?Sized + Unpin>() {}

struct SelfRef(PhantomPinned);

trait Local {}

trait Pick {
    type Out;
}

impl<T: ?Sized + Send> Pick for T {
    type Out = ();
}

/// Implements `Pick` for each type, with the output before the arrow.
macro_rules! outputs {
    ($out:ty => $($ty:ty),+) => {
        $(impl Pick for $ty {
            type Out = $out;
        })+
    };
}

macro_rules! this {
    () => {
        Self
    };
}

macro_rules! id {
    (fn $ty:ty) => {
        $ty
    };
}

#[kelvane(project = MadeProj, project_ref = MadeRef)]
struct Made {
    #[pin]
    pinned: <this!() as Pick>::Out,
    not_send: &'static dyn Local,
}

outputs!(SelfRef => Made, MadeProj<'_>, MadeRef<'_>);

#[kelvane(project = SkippedProj, project_ref = SkippedRef)]
struct Skipped {
    #[pin]
    pinned: <id!(fn Self) as Pick>::Out,
    not_send: &'static dyn Local,
}

outputs!(SelfRef => Skipped, SkippedProj<'_>, SkippedRef<'_>);

fn main() {
    assert_unpin::<Made>();
    assert_unpin::<Skipped>();
}
