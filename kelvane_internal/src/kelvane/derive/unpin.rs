//! The `Unpin` implementation, chosen by the Unpin mode of the arguments.

use super::super::args::UnpinMode;
use super::context::Context;
use super::markers::Marker;
use crate::syntax::{Ident, Literal, Span, TokenStream};
use crate::utils::{extend_where_clause, first_span};

/// The items that decide when the item is `Unpin`.
pub(super) fn make_unpin_impl(cx: &Context<'_>) -> TokenStream {
    match cx.unpin_mode {
        UnpinMode::Automatic => automatic_unpin(cx),
        UnpinMode::UserUnsafe(span) => user_unsafe_unpin(cx, span),
        UnpinMode::Never(span) => never_unpin(cx, span),
        UnpinMode::Conflicting(span) => cx.marker_impl(Marker::UnsafeUnpin, span),
    }
}

/// `Unpin` exactly when every pinned field is, bounded by each pinned field type.
///
/// The bounds stand on impls of the item itself, so every token of a field
/// type, `Self` included, means what it means in the item. Each type sits in
/// the runtime crate's `PinnedField`, which the user's crate cannot prove
/// `!Unpin`, so that a hand-written `Unpin` impl always conflicts.
fn automatic_unpin(cx: &Context<'_>) -> TokenStream {
    let orig_ident = cx.item.name;
    let generics = cx.item.generics;
    let ty_generics = generics.ty_generics();
    // One bound per pinned field: two types that print alike may still differ,
    // as `$crate` paths from two crates do.
    let predicates: Vec<TokenStream> = cx
        .pinned_field_types
        .iter()
        .enumerate()
        .map(|(index, ty)| pinned_field_bound(cx, index, ty))
        .collect();
    // The projection lifetime is declared only where a bound uses it.
    let impl_generics = if predicates.is_empty() {
        generics.impl_generics()
    } else {
        cx.unpin_generics.impl_generics()
    };
    let full_where = extend_where_clause(generics.where_clause.as_ref(), &predicates);
    // At the item's name, so that errors about the impls are reported there.
    let span = orig_ident.span();
    let krate = cx.krate_at(span);
    let unsafe_token = Ident::new("unsafe", Span::call_site());
    quote_spanned! { span =>
        impl #impl_generics #krate::__private::Unpin for #orig_ident #ty_generics #full_where {}
        #[doc(hidden)]
        #unsafe_token impl #impl_generics #krate::UnsafeUnpin for #orig_ident #ty_generics #full_where {}
    }
}

/// `PinnedField<'pin, $ty, $index>: Unpin` for the pinned field of type `ty`, the `index`-th.
///
/// The index keeps apart the bounds of types that differ only in lifetimes,
/// which the compiler could not choose between. The bound is written at the
/// field type, so that an unmet one is reported at the field.
fn pinned_field_bound(cx: &Context<'_>, index: usize, ty: &TokenStream) -> TokenStream {
    let lifetime = &cx.projection.lifetime;
    let span = first_span(ty);
    let krate = cx.krate_at(span);
    // At the call site: rustdoc shows a literal written at a user's token as the source text there.
    let index = Literal::usize_unsuffixed(index);
    quote_spanned! { span =>
        #krate::__private::PinnedField<#lifetime, #ty, #index>: #krate::__private::Unpin
    }
}

/// `Unpin` exactly when the user's `unsafe impl UnsafeUnpin` applies.
fn user_unsafe_unpin(cx: &Context<'_>, span: Span) -> TokenStream {
    let krate = cx.krate_at(span);
    let lifetime = &cx.projection.lifetime;
    let predicate = quote_spanned! { span =>
        #krate::__private::Wrapper<#lifetime, Self>: #krate::UnsafeUnpin
    };
    let (impl_generics, ty_generics, mode_where) = mode_impl_parts(cx, predicate);
    let orig_ident = cx.item.name;
    quote_spanned! { span =>
        impl #impl_generics #krate::__private::Unpin for #orig_ident #ty_generics #mode_where {}
    }
}

/// Never `Unpin`: the impl's bound never holds.
fn never_unpin(cx: &Context<'_>, span: Span) -> TokenStream {
    let krate = &cx.krate;
    let lifetime = &cx.projection.lifetime;
    let predicate = quote!(#krate::__private::NeverUnpin<#lifetime>: #krate::__private::Unpin);
    let (impl_generics, ty_generics, mode_where) = mode_impl_parts(cx, predicate);
    let krate = cx.krate_at(span);
    let orig_ident = cx.item.name;
    let unsafe_token = Ident::new("unsafe", Span::call_site());
    quote_spanned! { span =>
        #[doc(hidden)]
        impl #impl_generics #krate::__private::Unpin for #orig_ident #ty_generics #mode_where {}
        #[doc(hidden)]
        #unsafe_token impl #impl_generics #krate::UnsafeUnpin for #orig_ident #ty_generics #mode_where {}
    }
}

/// The impl generics, the item's type arguments and the projection where clause with `predicate`.
fn mode_impl_parts(
    cx: &Context<'_>,
    predicate: TokenStream,
) -> (TokenStream, TokenStream, TokenStream) {
    let impl_generics = cx.unpin_generics.impl_generics();
    let ty_generics = cx.item.generics.ty_generics();
    let mode_where = extend_where_clause(cx.item.generics.where_clause.as_ref(), &[predicate]);
    (impl_generics, ty_generics, mode_where)
}
