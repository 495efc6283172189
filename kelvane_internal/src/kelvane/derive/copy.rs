//! The `Clone` and `Copy` impls of the shared projection type, whose fields are all shared
//! references.

use super::context::Context;
use crate::syntax::TokenStream;

/// `Clone` and `Copy` for the type that `project_ref` returns, named with `project_ref = Name`,
/// so that a shared projection can be passed on and used again.
///
/// Only a named type gets them: a signature can take no other, and the two impls of every
/// projected item would cost its check a tenth more.
///
/// Every field is a `Pin<&T>` or a `&T`, which is `Copy` whatever `T` is, so the impls
/// take no bound on the item's parameters: a derive would put `T: Copy` on each of them. That is
/// also why `Clone` is written out, which `expl_impl_clone_on_copy` would have derived.
pub(super) fn make_copy_impls(cx: &Context<'_>) -> TokenStream {
    let krate = &cx.krate;
    let projection = &cx.projection;
    let ref_name = &projection.ref_name;
    let generics = &projection.generics;
    let (impl_generics, ty_generics) = (generics.impl_generics(), generics.ty_generics());
    let where_clause = &projection.where_clause;
    quote! {
        #[cfg_attr(clippy, allow(clippy::expl_impl_clone_on_copy))]
        impl #impl_generics #krate::__private::Clone for #ref_name #ty_generics #where_clause {
            #[inline]
            fn clone(&self) -> Self {
                *self
            }
        }
        impl #impl_generics #krate::__private::Copy for #ref_name #ty_generics #where_clause {}
    }
}
