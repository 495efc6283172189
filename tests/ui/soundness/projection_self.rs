// A `Self` that only a macro makes means the projection type inside a projection type. Where
// that gives a pinned field another type than the item's, projecting does not compile: the
// pinned reference to the item's field is never coerced to the other type.
use std::marker::PhantomPinned;
use std::ops::{Deref, DerefMut};

use kelvane::{kelvane, UnsafeUnpin};

struct SelfRef(PhantomPinned);

/// `Unpin`, and derefs to the `!Unpin` type it holds.
struct Holder(SelfRef);

impl Unpin for Holder {}

impl Deref for Holder {
    type Target = SelfRef;
    fn deref(&self) -> &SelfRef {
        &self.0
    }
}

impl DerefMut for Holder {
    fn deref_mut(&mut self) -> &mut SelfRef {
        &mut self.0
    }
}

trait Pick {
    type Out;
}

/// Implements `Pick` for each type, with the output before the arrow.
macro_rules! outputs {
    ($out:ty => $($ty:ty),+) => {
        $(impl Pick for $ty {
            type Out = $out;
        })+
    };
}

macro_rules! me {
    () => {
        Self
    };
}

macro_rules! first {
    ($ty:ty, fn) => {
        $ty
    };
}

#[kelvane(project = NamedProj, project_ref = NamedRef)]
struct Named {
    #[pin]
    field: <me!() as Pick>::Out,
}

outputs!(Holder => Named);
outputs!(SelfRef => NamedProj<'_>, NamedRef<'_>);

#[kelvane]
struct Unnamed {
    #[pin]
    field: <first!(Self, fn) as Pick>::Out,
}

outputs!(Holder => Unnamed);
outputs!(SelfRef => __UnnamedProjection<'_>, __UnnamedProjectionRef<'_>);

#[kelvane(UnsafeUnpin, project = CustomProj, project_ref = CustomRef)]
struct Custom {
    #[pin]
    field: <me!() as Pick>::Out,
}

// SAFETY: the one pinned field is a `Holder`, which is `Unpin`.
unsafe impl UnsafeUnpin for Custom {}

outputs!(Holder => Custom);
outputs!(SelfRef => CustomProj<'_>, CustomRef<'_>);

// A macro that matches the `Self` token: the item sees `SelfRef`, the projection types see the
// `Self` replaced by `Matched` and get `Holder`.
macro_rules! pick {
    (Self) => {
        SelfRef
    };
    ($ty:ty) => {
        Holder
    };
}

#[kelvane]
struct Matched {
    #[pin]
    field: pick!(Self),
}

fn main() {}
