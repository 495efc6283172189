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

impl Pick for Made {
    type Out = SelfRef;
}

impl Pick for MadeProj<'_> {
    type Out = SelfRef;
}

impl Pick for MadeRef<'_> {
    type Out = SelfRef;
}

#[kelvane(project = SkippedProj, project_ref = SkippedRef)]
struct Skipped {
    #[pin]
    pinned: <id!(fn Self) as Pick>::Out,
    not_send: &'static dyn Local,
}

impl Pick for Skipped {
    type Out = SelfRef;
}

impl Pick for SkippedProj<'_> {
    type Out = SelfRef;
}

impl Pick for SkippedRef<'_> {
    type Out = SelfRef;
}

fn main() {
    assert_unpin::<Made>();
    assert_unpin::<Skipped>();
}
