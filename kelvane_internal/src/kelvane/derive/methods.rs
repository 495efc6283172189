//! The inherent impl block with `project`, `project_ref` and `project_replace`.

use super::super::args::DropMode;
use super::context::{Context, TypeKind};
use super::fields::surround;
use crate::syntax::{is_name, Delimiter, Ident, Span, TokenStream};
use crate::utils::{local, type_and_const_params};

/// The impl block of the projection methods that exist for the item, around the given bodies;
/// `own_where` is the where clause of `project_replace`.
///
/// The bodies are moved into the blocks of the methods: a template that took
/// them as they are would copy every token.
pub(super) fn make_proj_impl(
    cx: &Context<'_>,
    mut_body: TokenStream,
    ref_body: TokenStream,
    own_body: TokenStream,
    own_where: TokenStream,
) -> TokenStream {
    let projection = &cx.projection;
    let vis = &projection.visibility;
    let lifetime = &projection.lifetime;
    let krate = &cx.krate;
    let orig_ident = cx.item.name;
    let mut_name = &projection.mut_name;
    let ref_name = &projection.ref_name;
    let own_name = &projection.own_name;
    let generics = cx.item.generics;
    let (impl_generics, ty_generics) = (generics.impl_generics(), generics.ty_generics());
    let where_clause = generics.where_tokens();
    let proj_ty_generics = projection.generics.ty_generics();
    let is_struct = cx.type_kind == TypeKind::Struct;

    let project = if is_struct || cx.has_project {
        let mut_body = surround(Delimiter::Brace, mut_body);
        quote! {
            #[allow(dead_code)]
            #[inline]
            #vis fn project<#lifetime>(
                self: #krate::__private::Pin<&#lifetime mut Self>,
            ) -> #mut_name #proj_ty_generics {
                unsafe #mut_body
            }
        }
    } else {
        stand_in(cx, Method::Project)
    };
    let project_ref = if is_struct || cx.has_project_ref {
        let ref_body = surround(Delimiter::Brace, ref_body);
        quote! {
            #[allow(dead_code)]
            #[inline]
            #vis fn project_ref<#lifetime>(
                self: #krate::__private::Pin<&#lifetime Self>,
            ) -> #ref_name #proj_ty_generics {
                unsafe #ref_body
            }
        }
    } else {
        stand_in(cx, Method::ProjectRef)
    };
    let replace_span = cx
        .project_replace
        .span()
        .filter(|_| is_struct || cx.project_replace.ident().is_some());
    let project_replace = match replace_span {
        None => stand_in(cx, Method::ProjectReplace),
        Some(span) => {
            let krate_at_span = cx.krate_at(span);
            // The receiver resolves as the body that uses it does: the argument may
            // come from a macro's caller, whose names the body would not see.
            let self_token = Ident::new("self", Span::call_site().located_at(span));
            let replacement = local("__replacement");
            let self_ptr = self_ptr();
            let guard = local("__guard");
            let signature = quote_spanned! { span =>
                fn project_replace(
                    #self_token: #krate_at_span::__private::Pin<&mut Self>,
                    #replacement: Self,
                ) ->
            };
            let self_mut = unpinned_self_mut(cx);
            let mut body = quote! {
                let #self_ptr: *mut Self = #self_mut;
                let #guard = #krate::__private::UnsafeOverwriteGuard::new(
                    #self_ptr,
                    #replacement,
                );
            };
            body.extend(own_body);
            let body = surround(Delimiter::Brace, body);
            quote! {
                #[allow(dead_code)]
                #[inline]
                #vis #signature #own_name #ty_generics #own_where {
                    unsafe #body
                }
            }
        }
    };

    let drop = matches!(cx.drop_mode, DropMode::Routine(_)).then(|| stand_in(cx, Method::Drop));

    quote! {
        impl #impl_generics #orig_ident #ty_generics #where_clause {
            #project
            #project_ref
            #project_replace
            #drop
        }
    }
}

/// A method that a call may name but the item does not have: a projection method that the
/// item's arguments do not ask for, or with `PinnedDrop` the routine's `drop`, which only the
/// generated `Drop` impl runs.
#[derive(Clone, Copy)]
enum Method {
    Project,
    ProjectRef,
    ProjectReplace,
    Drop,
}

/// The stand-in for `method`, which the arguments leave out: a call of it fails with the message
/// of its bound, which says what asks for the method, where without it the compiler would only
/// say that no method of that name exists.
///
/// The stand-in `drop` makes `value.as_mut().drop()` resolve to it, since inherent methods come
/// before `Drop::drop`, whose error would suggest `drop(value.as_mut())`, which compiles and
/// drops only the reference. It is `pub`, so that a call from another crate finds it too, and
/// allows `same_name_method`, which its name meets beside `Drop::drop`.
///
/// The bound is a trait of the runtime crate that no type of a user's crate implements, so the
/// stand-in can never be called; naming the method's own lifetime keeps it from being judged
/// where it is written. The method returns a type parameter, which a failed call leaves as an
/// error that the uses of its result do not report again.
fn stand_in(cx: &Context<'_>, method: Method) -> TokenStream {
    let krate = &cx.krate;
    let vis = &cx.projection.visibility;
    let lifetime = &cx.projection.lifetime;
    let projection = fresh_type_param(cx, "__Projection");
    let (name, receiver, bound) = match method {
        Method::Project => (
            "project",
            quote!(&#lifetime mut Self),
            quote!(HasProjectArgument),
        ),
        Method::ProjectRef => (
            "project_ref",
            quote!(&#lifetime Self),
            quote!(HasProjectRefArgument),
        ),
        Method::ProjectReplace => (
            "project_replace",
            quote!(&#lifetime mut Self),
            quote!(HasProjectReplaceArgument),
        ),
        Method::Drop => (
            "drop",
            quote!(&#lifetime mut Self),
            quote!(RoutineRunsWhenDropped),
        ),
    };
    let (vis, allow) = match method {
        Method::Drop => (
            quote!(pub),
            Some(quote!(#[cfg_attr(clippy, allow(clippy::same_name_method))])),
        ),
        _ => (quote!(#vis), None),
    };
    let name = Ident::new(name, Span::call_site());
    // `project_replace` takes the replacement, of any type, so that the call's arguments
    // report nothing more.
    let replacement =
        matches!(method, Method::ProjectReplace).then(|| quote!(_: impl #krate::__private::Sized,));
    quote! {
        #[doc(hidden)]
        #[allow(dead_code)]
        #allow
        #vis fn #name<#lifetime, #projection>(
            self: #krate::__private::Pin<#receiver>,
            #replacement
        ) -> #projection
        where
            Self: #krate::__private::#bound<#lifetime>,
        {
            #krate::__private::stand_in()
        }
    }
}

/// A type parameter named `base`, lengthened with underscores until no parameter of the item
/// has its name.
fn fresh_type_param(cx: &Context<'_>, base: &str) -> Ident {
    let params = type_and_const_params(cx.item.generics);
    let mut name = String::from(base);
    while params.iter().any(|param| is_name(param, &name)) {
        name.push('_');
    }
    Ident::new(&name, Span::call_site())
}

/// The raw pointer to the value in `project_replace`, through which the owned body reads it.
pub(super) fn self_ptr() -> Ident {
    local("__self_ptr")
}

/// `Pin::get_unchecked_mut(self)`, the unpinned `&mut Self` of a method's `self: Pin<&mut Self>`.
///
/// Like every call in generated code it names the function by its path: with
/// method syntax, an inherent method of the item's own with that name and a
/// pinned receiver would make the call ambiguous.
pub(super) fn unpinned_self_mut(cx: &Context<'_>) -> TokenStream {
    let krate = &cx.krate;
    quote!(#krate::__private::Pin::get_unchecked_mut(self))
}

/// `Pin::get_ref(self)`, the `&Self` of a method's `self: Pin<&Self>`, called by path as
/// `unpinned_self_mut` is.
pub(super) fn unpinned_self_ref(cx: &Context<'_>) -> TokenStream {
    let krate = &cx.krate;
    quote!(#krate::__private::Pin::get_ref(self))
}
