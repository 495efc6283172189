// Items named like the runtime crate's alias and like generated items, used in pinned field
// types, bounds and where clauses: generated code reads them as the item does, so no type here
// is `Unpin`. One item per name and place, so that each stands or falls alone.
use std::marker::{PhantomData, PhantomPinned};

use kelvane::{kelvane, UnsafeUnpin};

fn assert_unpin<T: ?Sized + Unpin>() {}

/// Looks like the runtime crate, with an `AlwaysUnpin` that is not `Unpin` and a
/// `PinnedFields` whose `Actual` is `PhantomPinned`.
mod _kelvane {
    pub mod __private {
        pub struct AlwaysUnpin<'a, T: ?Sized>(pub super::super::PhantomPinned, pub &'a T);

        pub trait PinnedFields {
            type Actual;
        }

        impl<T> PinnedFields for T {
            type Actual = super::super::PhantomPinned;
        }
    }
}

/// `!Unpin` exactly when `M` is.
struct Marked<M>(PhantomData<M>);

#[kelvane(project = AliasTypeProj, project_ref = AliasTypeRef)]
struct AliasType {
    #[pin]
    field: _kelvane::__private::AlwaysUnpin<'static, ()>,
}

struct __Fields<'a>(PhantomPinned, PhantomData<&'a ()>);

#[kelvane(project = FieldsProj, project_ref = FieldsRef)]
struct Fields {
    #[pin]
    field: Marked<__Fields<'static>>,
}

struct GuardMustNotImplDrop(PhantomPinned);

#[kelvane(project = GuardProj, project_ref = GuardRef)]
struct Guard {
    #[pin]
    field: Marked<GuardMustNotImplDrop>,
}

#[kelvane(project = AliasBoundProj, project_ref = AliasBoundRef)]
struct AliasBound<T: _kelvane::__private::PinnedFields> {
    #[pin]
    field: T::Actual,
}

#[kelvane(project = AliasWhereProj, project_ref = AliasWhereRef)]
struct AliasWhere<T>
where
    T: _kelvane::__private::PinnedFields,
{
    #[pin]
    field: T::Actual,
}

#[kelvane(project = EnumAliasProj)]
enum EnumAlias {
    Pinned(#[pin] _kelvane::__private::AlwaysUnpin<'static, ()>),
    Empty,
}

#[kelvane(project_replace = EnumWhereOwn)]
enum EnumWhere<T>
where
    T: _kelvane::__private::PinnedFields,
{
    Pinned(#[pin] T::Actual),
    Empty,
}

#[kelvane(UnsafeUnpin)]
struct Custom<T: _kelvane::__private::PinnedFields> {
    #[pin]
    field: T::Actual,
}

// SAFETY: `Custom<T>` is `Unpin` only where its one pinned field is.
unsafe impl<T: _kelvane::__private::PinnedFields> UnsafeUnpin for Custom<T> where T::Actual: Unpin {}

#[kelvane(!Unpin)]
struct Never<T: _kelvane::__private::PinnedFields> {
    #[pin]
    field: T::Actual,
}

fn main() {
    assert_unpin::<AliasType>();
    assert_unpin::<Fields>();
    assert_unpin::<Guard>();
    assert_unpin::<AliasBound<u8>>();
    assert_unpin::<AliasWhere<u8>>();
    assert_unpin::<EnumAlias>();
    assert_unpin::<EnumWhere<u8>>();
    assert_unpin::<Custom<u8>>();
    assert_unpin::<Never<u8>>();
}
